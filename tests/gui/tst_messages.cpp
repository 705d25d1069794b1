// The message helper: answers decided in advance, and the defaults of test
// mode, so that no test ever blocks on a modal box.
#include "GuiTestSupport.h"
#include "platform/db/DatabaseError.h"
#include "platform/widgets/ErrorGuard.h"
#include "platform/widgets/Messages.h"

#include <QAbstractButton>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <stdexcept>

class TestMessages : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        Messages::reset();
        Messages::setTestMode(true);
    }

    void queuedAnswersComeInOrderThenDefaults()
    {
        Messages::setNextAnswer(QMessageBox::Yes);
        Messages::setNextAnswer(QMessageBox::Cancel);
        QCOMPARE(Messages::ask(nullptr, "t1", "q1"), QMessageBox::Yes);
        QVERIFY(!Messages::askOkCancel(nullptr, "t2", "q2"));
        // Nothing queued: a question gets its escape button, and says so.
        QVERIFY(!Messages::askOkCancel(nullptr, "t3", "q3"));
        QVERIFY(!Messages::askYesNo(nullptr, "t4", "q4"));
        const auto shown = Messages::shown();
        QCOMPARE(shown.size(), 4);
        QCOMPARE(shown[0].title, QString("t1"));
        QVERIFY(shown[1].answered);
        QVERIFY(!shown[2].answered);
        QCOMPARE(shown[3].kind, Messages::Kind::Question);
    }

    void inputAndFileAnswers()
    {
        Messages::setNextInput(QString("typed  "));
        Messages::setNextInput(std::nullopt);
        QCOMPARE(Messages::inputText(nullptr, "cap", "prompt", "old").value(), QString("typed  "));
        QVERIFY(!Messages::inputText(nullptr, "cap", "prompt", "old").has_value());
        QVERIFY(!Messages::inputText(nullptr, "cap", "prompt", "old").has_value()); // unqueued: cancel
        QCOMPARE(Messages::shown()[0].value, QString("old"));

        QTemporaryDir folder;
        const QString skin = folder.filePath("a.qss");
        QFile file(skin);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        Messages::setNextFileName(skin);
        QCOMPARE(Messages::openFileName(nullptr, "c", folder.path()), skin);
        QCOMPARE(Messages::openFileName(nullptr, "c", folder.path()), QString());
    }

    void messagesAreRecordedWithTheirTitle()
    {
        Messages::show(nullptr, "用户或密码错误,请重新输入!", "提示:");
        QCOMPARE(Messages::lastShown()->text, QString("用户或密码错误,请重新输入!"));
        QCOMPARE(Messages::lastShown()->title, QString("提示:"));
        QCOMPARE(Messages::lastShown()->kind, Messages::Kind::Message);
    }

    // Outside test mode a queued answer is used without showing a box, and an
    // unqueued one shows a real box (answered here through its button).
    void realBoxOutsideTestMode()
    {
        Messages::setTestMode(false);
        Messages::setNextAnswer(QMessageBox::Ok);
        QVERIFY(Messages::askOkCancel(nullptr, "t", "q"));

        whenModalShown([](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            QVERIFY(box);
            QCOMPARE(box->text(), QString("q"));
            box->button(QMessageBox::No)->click();
        });
        QVERIFY(!Messages::askYesNo(nullptr, "t", "q"));

        // A long title over a short text is not cut: the box is as wide as it.
        const QString longTitle = "没有相关记录，是否继续查找相关记录？";
        whenModalShown([&](QWidget* w) {
            QVERIFY(w->width() > w->fontMetrics().horizontalAdvance(longTitle));
            qobject_cast<QMessageBox*>(w)->button(QMessageBox::No)->click();
        });
        QVERIFY(!Messages::askYesNo(nullptr, longTitle, "是否继续"));

        whenModalShown([](QWidget* w) {
            auto* dialog = qobject_cast<QInputDialog*>(w);
            QVERIFY(dialog);
            QCOMPARE(dialog->textValue(), QString("old"));
            dialog->setTextValue(" new ");
            dialog->accept();
        });
        QCOMPARE(Messages::inputText(nullptr, "c", "p", "old").value(), QString(" new "));
        QCOMPARE(pendingModalHandlers(), 0);
        Messages::setTestMode(true);
    }

    // A question before a delete answers Cancel/No to Enter; the ordinary
    // questions keep OK/Yes as their default.
    void destructiveQuestionsDefaultToCancel()
    {
        struct Case
        {
            const char* name;
            std::function<bool()> ask;
            QMessageBox::StandardButton defaultButton;
            bool enterAnswers;
        };
        const Case cases[] = {
            {"askOkCancelDestructive", [] { return Messages::askOkCancelDestructive(nullptr, "删除确认", "q"); },
                QMessageBox::Cancel, false},
            {"askYesNoDestructive", [] { return Messages::askYesNoDestructive(nullptr, "作废", "q"); },
                QMessageBox::No, false},
            {"askOkCancel", [] { return Messages::askOkCancel(nullptr, "t", "q"); }, QMessageBox::Ok, true},
            {"askYesNo", [] { return Messages::askYesNo(nullptr, "t", "q"); }, QMessageBox::Yes, true},
        };
        Messages::setTestMode(false);
        for (const Case& c : cases) {
            whenModalShown([&](QWidget* w) {
                auto* box = qobject_cast<QMessageBox*>(w);
                QVERIFY(box);
                QCOMPARE(box->defaultButton(), box->button(c.defaultButton));
                QTest::keyClick(box, Qt::Key_Return);
            });
            QVERIFY2(c.ask() == c.enterAnswers, c.name);
            QCOMPARE(Messages::lastShown()->defaultButton, c.defaultButton);
        }
        QCOMPARE(pendingModalHandlers(), 0);
        Messages::setTestMode(true);
    }

    void errorGuardShowsTheErrorOnceAndGoesOn()
    {
        bool after = false;
        QVERIFY(!runShowingErrors(nullptr, [] { throw DatabaseError("no such column: 诊所"); }));
        QVERIFY(runShowingErrors(nullptr, [&] { after = true; }));
        QVERIFY(after);
        QCOMPARE(Messages::shown().size(), 1);
        QCOMPARE(Messages::lastShown()->kind, Messages::Kind::Error);
        QCOMPARE(Messages::lastShown()->text, QString("no such column: 诊所"));
    }

    // The program's default error report: an exception escaping any handler
    // is shown once and the program goes on (the next click works).
    void anExceptionEscapingAHandlerIsShownAndTheProgramGoesOn()
    {
        QPushButton button("保存");
        int clicks = 0;
        connect(&button, &QPushButton::clicked, this, [&clicks] {
            if (++clicks == 1)
                throw DatabaseError("UNIQUE constraint failed: 用户表.用户名");
        });
        button.show();
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(Messages::shown().size(), 1);
        QCOMPARE(Messages::lastShown()->kind, Messages::Kind::Error);
        QCOMPARE(Messages::lastShown()->text, QString("UNIQUE constraint failed: 用户表.用户名"));
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(clicks, 2);
        QCOMPARE(Messages::shown().size(), 1);
    }
};

// The tests run under the programs' own application object.
int main(int argc, char** argv)
{
    GuardedApplication app(argc, argv);
    TestMessages test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_messages.moc"
