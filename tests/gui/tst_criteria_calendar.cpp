// The calendar a date criterion pops up: whole (its last row not cut off,
// whatever the skin does to menus) and writing the day picked.
#include "platform/widgets/CriteriaTable.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QFrame>
#include <QLineEdit>
#include <QtTest>

class TestCriteriaCalendar : public QObject
{
    Q_OBJECT

private slots:
    void theCalendarIsWholeAndWritesThePickedDay()
    {
        // A skin that pads menu items, as the program's skins do.
        qApp->setStyleSheet("QMenu::item { padding: 12px 30px; } QMenu { padding: 8px; }");
        CriteriaTable table;
        QLineEdit* edit = table.addDateRow("开方日期起", "CreateDateEdit");
        table.resize(400, 200);
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        edit->setText("2024-02-29");
        QList<QAction*> actions = edit->actions();
        QVERIFY(!actions.isEmpty());
        actions.last()->trigger();

        auto* popup = edit->findChild<QFrame*>("calendarPopup");
        QVERIFY(popup);
        QTRY_VERIFY(popup->isVisible());
        auto* calendar = popup->findChild<QCalendarWidget*>();
        QVERIFY(calendar);
        QCOMPARE(calendar->selectedDate(), QDate(2024, 2, 29));
        QVERIFY(calendar->height() >= calendar->sizeHint().height());
        QVERIFY(popup->rect().contains(calendar->geometry()));

        calendar->setSelectedDate(QDate(2024, 3, 8));
        emit calendar->activated(QDate(2024, 3, 8));
        QCOMPARE(edit->text(), QString("2024-03-08"));
        QTRY_VERIFY(!edit->findChild<QFrame*>("calendarPopup"));
        qApp->setStyleSheet(QString());
    }
};

QTEST_MAIN(TestCriteriaCalendar)
#include "tst_criteria_calendar.moc"
