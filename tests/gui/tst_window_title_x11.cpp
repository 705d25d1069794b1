// The caption the window system shows is exactly the one the program sets:
// no " — Mazurel" appended. Runs on a real X server (Xvfb, started by CTest
// through xvfb-run) and reads the title back with xprop, since the offscreen
// platform never formats titles.
#include "clinic/app/ClinicProgram.h"
#include "clinic/app/Login.h"

#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QtTest>

namespace {
// _NET_WM_NAME of a window as the X server holds it.
QString windowSystemTitle(QWidget* window)
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"),
        {QStringLiteral("-id"), QString::number(window->winId()), QStringLiteral("-notype"),
            QStringLiteral("_NET_WM_NAME")});
    if (!xprop.waitForFinished(5000))
        return QStringLiteral("<xprop failed>");
    // _NET_WM_NAME = "登录      "
    const QString line = QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
    const qsizetype open = line.indexOf(u'"');
    return open < 0 ? line : line.mid(open + 1, line.lastIndexOf(u'"') - open - 1);
}
} // namespace

class TestWindowTitleX11 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X server (run by CTest under xvfb-run)");
        setClinicProgramIdentity(*qApp);
    }

    void captionsReadExactlyAsSet()
    {
        LoginDialog login;
        login.show();
        QVERIFY(QTest::qWaitForWindowExposed(&login));
        QTRY_COMPARE(windowSystemTitle(&login), QString("登录      "));

        QWidget window;
        window.setWindowTitle(QStringLiteral("存货管理"));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE(windowSystemTitle(&window), QString("存货管理"));
    }
};

QTEST_MAIN(TestWindowTitleX11)
#include "tst_window_title_x11.moc"
