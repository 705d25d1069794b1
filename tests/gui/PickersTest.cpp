// The drug picker and the template picker over the check-box tree, and the
// two prescription line sources built on them.
#include "CatalogTestHelpers.h"
#include "GuiTestSupport.h"
#include "clinic/catalog/U_selectzgoods.h"
#include "clinic/common/Openers.h"
#include "clinic/db/ClinicSchema.h"
#include "clinic/db/TDM.h"
#include "clinic/library/U_selectpaper.h"
#include "platform/data/DataSet.h"

#include <QLineEdit>
#include <QTreeWidget>

// Each test runs on the rows init writes: categories 1 to 3 hold drugs and categories 4 and 5
// (药方库) hold templates 10, 11, 20 and 21. Each dialog is driven by a handler registered with
// whenModalShown before the call that opens it.
class TestPickers : public QObject
{
    Q_OBJECT

private:
    // The clinic folder of the current test; cleanup drops it last, after the data module that has
    // its database open.
    std::unique_ptr<TempClinicFolder> m_folder;
    // Opened on kClinicDatabaseFile only after the rows are written; its ADOmain is the database
    // handed to the pickers.
    std::unique_ptr<TDM> m_dm;

    // Both pickers put their check-box tree under the object name vGridTree, so one lookup serves
    // both dialogs.
    static QTreeWidget* tree(QWidget* dialog) { return child<QTreeWidget>(dialog, "vGridTree"); }

    // Types into a cell as a user does: the click makes the cell current,
    // which opens its editor at once.
    static void typeIntoCell(QWidget* dialog, QTreeWidgetItem* item, int column, const QString& text)
    {
        QTreeWidget* view = tree(dialog);
        view->setCurrentItem(item, column);
        // The editor is the index widget of the current cell; when it is null, QVERIFY2 records
        // the failure and returns from this helper only.
        auto* editor = qobject_cast<QLineEdit*>(view->indexWidget(view->currentIndex()));
        QVERIFY2(editor, "the cell opens no editor");
        // Selecting first makes the typed text replace the cell's value, such as the starting
        // quantity 1, instead of being added to it.
        editor->selectAll();
        typeText(editor, text);
    }

    // Keeps the order the picker returns, which is what the tests compare.
    static QStringList names(const GoodsList& items)
    {
        QStringList result;
        for (const TGoodsObj& item : items)
            result << item.Name;
        return result;
    }

    // One field's text for every row, top to bottom, each value passed through valueText.
    static QStringList lineValues(const DataSet& lines, const QString& field)
    {
        QStringList values;
        for (int row = 0; row < lines.rowCount(); ++row)
            values << valueText(lines.valueAt(row, field));
        return values;
    }

private slots:
    void init()
    {
        m_folder = startClinicTest();
        // 麻黄 and 桂枝 are in category 1 (解表药), 人参 in 2 and 阿莫西林 in the 西药 category 3. Template 11
        // has no rows in 药方从表, only the text in 说明2. The text of template 21, 甘草1.2.3克, is one a
        // later test expects to be refused.
        m_folder->open().execScript(
            "insert into 类别表 (ID, 类别名称, 一级科目名) values (1, '中药', '解表药'), (2, '中药', '补益药'),"
            " (3, '西药', '抗生素'), (4, '药方库', '经方'), (5, '药方库', '时方');"
            "insert into 药品表 (类别ID, 药品名, 品种, 规格, 单位) values"
            " ('1', '麻黄', '草质茎', '10g', '克'), ('2', '人参', '根', '5g', '克'), ('1', '桂枝', '嫩枝', '', '克'),"
            " ('3', '阿莫西林', '胶囊', '0.25g', '盒');"
            "insert into 药方主表 (ID, 类别ID, 药方名, 说明, 说明2) values"
            " (10, '4', '桂枝汤', '调和营卫\n解肌发表', ''), (11, '4', '黄芪汤', '', '黄芪30克|附子(制)10g'),"
            " (20, '5', '二陈汤', '', ''), (21, '5', '坏方', '', '甘草1.2.3克');"
            "insert into 药方从表 (药方主表ID, 药品名, 规格, 单位, 数量) values"
            " ('10', '桂枝', '', '克', 9), ('10', '芍药', '', '克', 9), ('20', '半夏', '', '克', 15);");
        m_dm = std::make_unique<TDM>(kClinicDatabaseFile);
    }

    void cleanup()
    {
        // Every registered handler must have been used by a modal dialog; one left over means the
        // dialog never opened.
        QCOMPARE(pendingModalHandlers(), 0);
        // The data module goes before the folder whose file it holds.
        m_dm.reset();
        m_folder.reset();
    }

    void drugPickerGroupsByCategoryAndReturnsTypedQuantities()
    {
        GoodsList picked;
        whenModalShown([&](QWidget* dialog) {
            QCOMPARE(dialog->windowTitle(), QString("选择中药"));
            QTreeWidget* view = tree(dialog);
            QStringList titles;
            for (int c = 0; c < view->columnCount(); ++c)
                titles << view->headerItem()->text(c);
            QCOMPARE(titles, QStringList({"一级科目名/药品名", "品种", "规格", "单位", "数量"}));
            // Only the 中药 categories appear, so there are two groups out of three drug categories.
            QCOMPARE(view->topLevelItemCount(), 2);
            QTreeWidgetItem* first = view->topLevelItem(0);
            QCOMPARE(first->text(0), QString("解表药"));
            QCOMPARE(first->foreground(0).color(), QColor(Qt::blue));
            QVERIFY(first->isExpanded());
            QCOMPARE(first->childCount(), 2);
            // A drug's quantity column starts at 1, which is what an untouched ticked drug
            // returns.
            QCOMPARE(first->child(1)->text(4), QString("1"));

            first->setCheckState(0, Qt::Checked); // ticks both drugs of the category
            QCOMPARE(first->child(0)->checkState(0), Qt::Checked);
            QCOMPARE(first->child(1)->checkState(0), Qt::Checked);
            // Only 桂枝 gets 3; 麻黄 keeps its 1.
            typeIntoCell(dialog, first->child(1), 4, "3");
            // Only the quantity can be typed into.
            view->setCurrentItem(first->child(0), 0);
            QVERIFY(!view->indexWidget(view->currentIndex()));
            // A quantity typed for an unticked drug is not returned.
            typeIntoCell(dialog, view->topLevelItem(1)->child(0), 4, "7");
            click(dialog, "BtnOk");
        });
        TFrmSelectZGoods picker;
        picked = picker.selectDrugs(m_dm->ADOmain(), "中药");
        // The order follows the tree within the group. 人参 was given 7 but never ticked, so it is
        // left out.
        QCOMPARE(names(picked), QStringList({"麻黄", "桂枝"}));
        QCOMPARE(picked[0].Quantity, QString("1"));
        QCOMPARE(picked[1].Quantity, QString("3"));
        // 桂枝 was stored with an empty 规格. Category is the group's first-level name, not the
        // category type 中药.
        QCOMPARE(picked[1].Spec, QString());
        QCOMPARE(picked[1].Category, QString("解表药"));
    }

    void drugPickerCancelledOrEmptyGivesNothing()
    {
        whenModalShown([](QWidget* dialog) {
            tree(dialog)->topLevelItem(0)->setCheckState(0, Qt::Checked);
            // Cancelling discards the ticks and returns nothing.
            click(dialog, "BtnCancel");
        });
        TFrmSelectZGoods cancelled;
        QVERIFY(cancelled.selectDrugs(m_dm->ADOmain(), "中药").isEmpty());

        // Confirming with nothing ticked is also an empty list, not an error.
        whenModalShown([](QWidget* dialog) { click(dialog, "BtnOk"); });
        TFrmSelectZGoods nothingTicked;
        QVERIFY(nothingTicked.selectDrugs(m_dm->ADOmain(), "中药").isEmpty());

        // Unticking a category unticks its drugs; ticking a drug ticks nothing else.
        whenModalShown([](QWidget* dialog) {
            QTreeWidgetItem* group = tree(dialog)->topLevelItem(0);
            group->setCheckState(0, Qt::Checked);
            group->setCheckState(0, Qt::Unchecked);
            tree(dialog)->topLevelItem(1)->child(0)->setCheckState(0, Qt::Checked);
            QCOMPARE(tree(dialog)->topLevelItem(1)->checkState(0), Qt::Unchecked);
            click(dialog, "BtnOk");
        });
        TFrmSelectZGoods one;
        // 麻黄 and 桂枝 were ticked and unticked through their group, so only 人参 is left.
        QCOMPARE(names(one.selectDrugs(m_dm->ADOmain(), "中药")), QStringList({"人参"}));
    }

    // The filter box narrows the tree as the user types a name or the start
    // of an input code; hidden drugs keep their ticks, ticking a category
    // ticks only its shown drugs, and Enter in the box goes to the first
    // shown drug instead of confirming.
    void drugPickerFilterNarrowsByNameOrInputCode()
    {
        // The codes are written through a second connection before the picker reads the drug
        // table.
        m_folder->open().execScript("update 药品表 set 输入码='MH' where 药品名='麻黄';"
                                    "update 药品表 set 输入码='RS' where 药品名='人参';"
                                    "update 药品表 set 输入码='GZ' where 药品名='桂枝';");
        // Lists the drugs whose own row and group are both visible, in tree order, so the
        // unfiltered result is 麻黄, 桂枝, 人参.
        auto shown = [](QWidget* dialog) {
            QStringList names;
            for (int g = 0; g < tree(dialog)->topLevelItemCount(); ++g) {
                QTreeWidgetItem* group = tree(dialog)->topLevelItem(g);
                for (int i = 0; i < group->childCount(); ++i)
                    if (!group->isHidden() && !group->child(i)->isHidden())
                        names << group->child(i)->text(0);
            }
            return names;
        };
        whenModalShown([&](QWidget* dialog) {
            auto* filter = child<QLineEdit>(dialog, "filterEdit");
            QVERIFY(filter->isVisible());
            // Focus can arrive after the dialog is shown, so this waits for it.
            QTRY_VERIFY(filter->hasFocus());
            struct Case
            {
                const char* typed;
                QStringList expected;
            };
            // A name matches anywhere, as 参 finds 人参. A code matches case-insensitively and from
            // its start, so s finds nothing against RS.
            for (const Case& c : {Case{"桂", {"桂枝"}}, Case{"rs", {"人参"}}, Case{"RS", {"人参"}},
                     Case{"s", {}}, // a code matches from its start only
                     Case{"参", {"人参"}}, Case{"", {"麻黄", "桂枝", "人参"}}, Case{"没有", {}}}) {
                filter->clear();
                // The cases hold UTF-8 literals, hence fromUtf8.
                typeText(filter, QString::fromUtf8(c.typed));
                QCOMPARE(shown(dialog), c.expected);
            }
            // A category with nothing shown is hidden itself.
            filter->clear();
            typeText(filter, "mh");
            // With mh only 麻黄 is shown, so the group 补益药, holding just 人参, is hidden.
            QVERIFY(tree(dialog)->topLevelItem(1)->isHidden());
            QTreeWidgetItem* group = tree(dialog)->topLevelItem(0);
            group->setCheckState(0, Qt::Checked);
            QCOMPARE(group->child(0)->checkState(0), Qt::Checked);   // 麻黄, shown
            // It was hidden when its group was ticked, so it stays unticked, and it is absent from
            // the result at the end.
            QCOMPARE(group->child(1)->checkState(0), Qt::Unchecked); // 桂枝, hidden
            filter->clear();
            typeText(filter, "rs");
            QTest::keyClick(filter, Qt::Key_Return);
            QVERIFY(dialog->isVisible()); // Enter did not confirm
            QCOMPARE(tree(dialog)->currentItem()->text(0), QString("人参"));
            QVERIFY(tree(dialog)->hasFocus());
            tree(dialog)->currentItem()->setCheckState(0, Qt::Checked);
            filter->clear();
            // Clearing the filter shows everything again without touching the ticks.
            QCOMPARE(shown(dialog), QStringList({"麻黄", "桂枝", "人参"}));
            click(dialog, "BtnOk");
        });
        TFrmSelectZGoods picker;
        QCOMPARE(names(picker.selectDrugs(m_dm->ADOmain(), "中药")), QStringList({"麻黄", "人参"}));
    }

    void anErrorWhileFillingGivesAnEmptyList()
    {
        // The table goes while the program has the file open (a file without
        // it is refused when it is opened).
        Database& db = m_dm->ADOmain();
        db.execScript("drop table 药品表");
        TFrmSelectZGoods picker;
        // Dropping the table makes the picker's query fail; it reports an error and returns an
        // empty list rather than a partial one.
        QVERIFY(picker.selectDrugs(db, "中药").isEmpty());
        QCOMPARE(Messages::lastShown()->kind, Messages::Kind::Error);
    }

    void templatePickerReturnsTickedTemplatesOnly()
    {
        whenModalShown([](QWidget* dialog) {
            QCOMPARE(dialog->windowTitle(), QString("选择药方库"));
            QTreeWidget* view = tree(dialog);
            QCOMPARE(view->columnCount(), 2);
            QCOMPARE(view->headerItem()->text(0), QString("一级科目名/药方名"));
            QCOMPARE(view->headerItem()->text(1), QString("说明"));
            // The line break stored in 说明 is shown as a space.
            QCOMPARE(view->topLevelItem(0)->child(0)->text(1), QString("调和营卫 解肌发表"));
            // Ticking the group 时方 ticks both 二陈汤 and 坏方.
            view->topLevelItem(1)->setCheckState(0, Qt::Checked);
            view->topLevelItem(0)->child(0)->setCheckState(0, Qt::Checked);
            // Nothing can be typed.
            view->setCurrentItem(view->topLevelItem(0)->child(0), 1);
            QVERIFY(!view->indexWidget(view->currentIndex()));
            click(dialog, "BtnOk");
        });
        TFrmSelectPaper picker;
        const GoodsList picked = picker.selectTemplates(m_dm->ADOmain(), "药方库");
        // Tree order: 桂枝汤 from 经方 first, then the 时方 pair; 黄芪汤 was not ticked.
        QCOMPARE(names(picked), QStringList({"桂枝汤", "二陈汤", "坏方"}));
        // ID carries the template's key as text.
        QCOMPARE(picked[0].ID, QString("10"));
    }

    void pickedDrugsBecomePrescriptionLines()
    {
        DataSet lines;
        // The four fields InsertPickedDrugs fills, in an in-memory data set.
        lines.openInMemory({"药品名", "规格", "单位", "数量"});
        whenModalShown([](QWidget* dialog) {
            QTreeWidgetItem* group = tree(dialog)->topLevelItem(0);
            group->setCheckState(0, Qt::Checked);
            typeIntoCell(dialog, group->child(0), 4, "2.5");
            click(dialog, "BtnOk");
        });
        QWidget parent;
        InsertPickedDrugs(&parent, lines, "中药");
        QCOMPARE(lineValues(lines, "药品名"), QStringList({"麻黄", "桂枝"}));
        QCOMPARE(lineValues(lines, "数量"), QStringList({"2.5", "1"}));
        // 规格 comes from 药品表: 10g for 麻黄, empty for 桂枝.
        QCOMPARE(lineValues(lines, "规格"), QStringList({"10g", ""}));

        // A quantity that is no number is named; the lines before it stay.
        whenModalShown([](QWidget* dialog) {
            QTreeWidgetItem* group = tree(dialog)->topLevelItem(0);
            group->setCheckState(0, Qt::Checked);
            typeIntoCell(dialog, group->child(1), 4, "abc");
            click(dialog, "BtnOk");
        });
        InsertPickedDrugs(&parent, lines, "中药");
        // 麻黄 is added before 桂枝's quantity abc fails, so the earlier row stays and the message
        // names both the drug and the text.
        QCOMPARE(lineValues(lines, "药品名"), QStringList({"麻黄", "桂枝", "麻黄"}));
        QVERIFY(lastMessage().contains("桂枝"));
        QVERIFY(lastMessage().contains("abc"));
        // No row is left in editing after the failure.
        QCOMPARE(lines.state(), DataSet::State::Browse);

        // Cancelled: nothing added.
        whenModalShown([](QWidget* dialog) { click(dialog, "BtnCancel"); });
        // Cancelled, so the row count stays at the three from before.
        InsertPickedDrugs(&parent, lines, "西药");
        QCOMPARE(lines.rowCount(), 3);
    }

    void chosenTemplatesBecomePrescriptionLines()
    {
        DataSet lines;
        lines.openInMemory({"药品名", "规格", "单位", "数量"});
        whenModalShown([](QWidget* dialog) {
            // Template 10 gives its rows from 药方从表, and template 11 gives rows read from its text.
            tree(dialog)->topLevelItem(0)->setCheckState(0, Qt::Checked); // 桂枝汤 and 黄芪汤 (text only)
            click(dialog, "BtnOk");
        });
        QWidget parent;
        InsertFromLibrary(&parent, lines);
        QCOMPARE(lineValues(lines, "药品名"), QStringList({"桂枝", "芍药", "黄芪", "附子"}));
        // Text in brackets after a name, as in 附子(制), becomes the 规格.
        QCOMPARE(lineValues(lines, "规格"), QStringList({"", "", "", "制"}));
        QCOMPARE(lineValues(lines, "数量"), QStringList({"9", "9", "30", "10"}));
        // Reading template 11's text also stores its two lines in 药方从表.
        QCOMPARE(m_folder->open().scalar("select count(*) from 药方从表 where 药方主表ID='11'").toInt(), 2);

        // A template whose text cannot be read stops there, naming the item;
        // the lines of the templates before it stay.
        whenModalShown([](QWidget* dialog) {
            tree(dialog)->topLevelItem(1)->setCheckState(0, Qt::Checked); // 二陈汤, 坏方
            click(dialog, "BtnOk");
        });
        InsertFromLibrary(&parent, lines);
        // Five rows: the four from before plus 半夏 from 二陈汤, with none from 坏方.
        QCOMPARE(lines.rowCount(), 5);
        QVERIFY(lastMessage().contains("甘草1.2.3克"));
        // Nothing is stored for the template whose text failed.
        QCOMPARE(m_folder->open().scalar("select count(*) from 药方从表 where 药方主表ID='21'").toInt(), 0);
    }
};

// Runs every private slot as a test, with init before each one and cleanup after it.
QTEST_MAIN(TestPickers)
#include "PickersTest.moc"
