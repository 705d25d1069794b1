// Hostile values through the windows. Every text box of the maintenance
// windows, the record window, the prescription window (its header and a
// line's text cells), the drug picker's quantity cell, the incompatibility
// rules, the three settings and the login dialog, and every text criterion
// of the five searches, gets each value of
// one table (quotes, "%", "_", a backslash, a 10 000-character text, a pasted
// GBK-invalid byte sequence, a character outside the BMP, blanks around,
// the markers "%1 %2 %L1" a message could replace) as
// a user pastes it. Checked: nothing crashes; a search's statement is not
// changed by the text (its rows are those of the same search with the text
// bound as a parameter); a value is stored as pasted, or refused with a
// message and nothing written.
#include "CatalogTestHelpers.h"
#include "GuiTestSupport.h"
#include "clinic/catalog/U_goods.h"
#include "clinic/catalog/U_goodsclass.h"
#include "clinic/catalog/U_paperclass.h"
#include "clinic/common/MaintenanceController.h"
#include "clinic/common/MdiWindows.h"
#include "clinic/lines/OpenPrescription.h"
#include "clinic/common/Openers.h"
#include "clinic/app/Login.h"
#include "clinic/app/SettingsCommands.h"
#include "clinic/common/ProgramValues.h"
#include "clinic/queries/QueryController.h"
#include "clinic/db/ClinicSchema.h"
#include "clinic/db/TDM.h"
#include "clinic/library/U_paper.h"
#include "clinic/prescription/PrescriptionLineSet.h"
#include "clinic/prescription/U_onepaper.h"
#include "clinic/prescription/U_openpaper.h"
#include "clinic/queries/QueryBuilders.h"
#include "clinic/queries/U_Query001.h"
#include "clinic/queries/U_goodsQuery.h"
#include "clinic/queries/U_illQuery.h"
#include "clinic/queries/U_paperOld.h"
#include "clinic/queries/U_paperQuery.h"
#include "clinic/records/U_ill.h"
#include "clinic/safety/IncompatibilityRules.h"
#include "clinic/safety/U_incompatibility.h"
#include "clinic/users/U_userinfo.h"
#include "clinic/common/ProgramFolder.h"
#include "platform/data/DataSet.h"
#include "platform/text/TextCodec.h"
#include "platform/widgets/CriteriaTable.h"

#include <QAbstractSpinBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QElapsedTimer>
#include <QPointer>
#include <QThread>
#include <QTreeWidget>
#include <QTabWidget>

namespace {

// name labels failure messages; value is what gets pasted or typed.
struct Hostile
{
    const char* name;
    QString value;
};

// Built anew on each call. The order matters: the record test counts a box as swept when it
// reaches the value of the last entry.
QList<Hostile> hostileValues()
{
    return {
        {"single quotes", QStringLiteral("O'Neil'; drop table 药品表; --")},
        {"double quotes", QStringLiteral("\"黄芪\" \"\"")},
        {"percent", QStringLiteral("50%")},
        {"underscore", QStringLiteral("a_b")},
        {"backslash", QStringLiteral("C:\\药\\")},
        {"10 000 characters", QString(10000, QChar(0x836F))},
        // What a GBK text with a broken double byte and a stray high byte
        // decodes to when pasted.
        {"GBK-invalid bytes", decodeGbk(QByteArray("\xBB\xC6\x81\x20\xFF\xD4\xAD", 7))},
        {"outside the BMP", QStringLiteral("𠀀草𠁁")},
        {"blanks around", QStringLiteral("  黄 芪  ")},
        // What a message built in several arg() steps would replace.
        {"arg markers", QStringLiteral("%1 %2 %L1")},
    };
}

// Pastes a text over the whole content of a line edit or memo, as a user
// does with select-all and paste.
void paste(QWidget* control, const QString& text)
{
    // The clipboard is overwritten on every call. A widget that is neither a line edit nor a memo
    // receives nothing.
    QGuiApplication::clipboard()->setText(text);
    if (auto* line = qobject_cast<QLineEdit*>(control)) {
        line->selectAll();
        line->paste();
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(control)) {
        memo->selectAll();
        memo->paste();
    }
}

// Any other kind of widget reads as an empty string.
QString textOf(QWidget* control)
{
    if (auto* line = qobject_cast<QLineEdit*>(control))
        return line->text();
    if (auto* memo = qobject_cast<QPlainTextEdit*>(control))
        return memo->toPlainText();
    return QString();
}

// Disabled or read-only boxes, and any other widget type, are not writable. The sweeps use this to
// choose their boxes.
bool isWritableText(QWidget* control)
{
    if (!control->isEnabled())
        return false;
    if (auto* line = qobject_cast<QLineEdit*>(control))
        return !line->isReadOnly();
    if (auto* memo = qobject_cast<QPlainTextEdit*>(control))
        return !memo->isReadOnly();
    return false;
}

// What a line edit can hold of a pasted text: its length limit, and no line
// breaks.
QString held(QWidget* control, const QString& text)
{
    // With Qt's default maxLength of 32767, the 10 000-character value stays whole. A box limited
    // to 50 holds only its first 50 characters, and the tests compare against that.
    if (auto* line = qobject_cast<QLineEdit*>(control))
        return text.left(line->maxLength());
    return text;
}

// Boxes that show a failure of the engine's SQL instead of a message for the
// user: a statement the text has changed.
bool isSqlFailure(const Messages::Shown& box)
{
    // Matching is case-insensitive on fragments of engine error texts. A box containing any of
    // them means the statement itself broke.
    static const QStringList signs = {"syntax error", "unrecognized token", "no such column", "near \"",
        "incomplete input", "no such table", "SQL logic"};
    for (const QString& sign : signs)
        if (box.text.contains(sign, Qt::CaseInsensitive))
            return true;
    return false;
}

// Each text is cut to 200 characters and joined with " | ", for failure messages.
QString describe(const QList<Messages::Shown>& boxes)
{
    QStringList texts;
    for (const Messages::Shown& box : boxes)
        texts << box.text.left(200);
    return texts.join(QStringLiteral(" | "));
}

} // namespace

class TestHostileInput : public QObject
{
    Q_OBJECT

private:
    // Recreated in init and released in cleanup, in reverse order.
    std::unique_ptr<TempClinicFolder> m_folder;
    std::unique_ptr<TDM> m_dm;
    std::unique_ptr<QMdiArea> m_area;
    // Counted across the boxes of one window, logged, then reset in sweepMaintenanceWindow.
    int m_stored = 0, m_refused = 0; // outcomes of the values pasted and saved

    // Reads through a fresh connection of the test, not the window's. firstOrEmpty yields an empty
    // row when the id is missing. The table name is spliced in with arg because it is an
    // identifier; only names written in this file reach it.
    Row storedRow(const QString& table, const QVariant& id)
    {
        return m_folder->open().query(QStringLiteral("select * from %1 where ID = ?").arg(table), {id}).firstOrEmpty();
    }
    qint64 count(const QString& table)
    {
        return m_folder->open().scalar(QStringLiteral("select count(*) from %1").arg(table)).toLongLong();
    }
    // The order is fixed: index 3 is 药方从表, which the prescription header test reads directly.
    QList<qint64> tableCounts()
    {
        QList<qint64> counts;
        for (const char* table : {"类别表", "药品表", "药方主表", "药方从表", "病历表", "用户表"})
            counts << count(QString::fromUtf8(table));
        return counts;
    }

    // The row set a maintenance window is editing, if any.
    static DataSet* editingSet(QWidget* window)
    {
        // Returns the first DataSet child in editing state, or nullptr when none is editing.
        for (DataSet* set : window->findChildren<DataSet*>())
            if (set->isEditing())
                return set;
        return nullptr;
    }

    // The field a paste wrote into the row being edited: the column whose
    // value became the pasted text (or, failing that, the first that changed).
    static QString changedField(DataSet* set, const std::vector<QVariant>& before, const QString& pasted)
    {
        // Compares the current in-memory row, column by column, with a snapshot taken before the
        // paste. For example, if a paste turns only 说明 into "50%", the result is "说明". Nothing
        // changed gives an empty string.
        const Row row = set->rowAt(set->currentRow());
        const std::vector<QVariant>& after = row.values();
        QString first;
        for (int c = 0; c < int(after.size()) && c < int(before.size()); ++c) {
            if (after[size_t(c)] == before[size_t(c)])
                continue;
            if (valueText(after[size_t(c)]) == pasted)
                return set->columnNames()[c];
            if (first.isEmpty())
                first = set->columnNames()[c];
        }
        return first;
    }

    // Each value pasted into one text box of a maintenance window and saved:
    // stored as pasted, or refused with a message and the row as it was. A
    // box that writes no field (a number box given a text) must be refused.
    void sweepControl(MaintenanceController* controller, QWidget* window, QWidget* control, const QString& where)
    {
        // Each value gets its own modify/paste/save cycle, so one value's outcome cannot carry
        // into the next.
        for (const Hostile& hostile : hostileValues()) {
            const QString what = QStringLiteral("%1 %2: %3").arg(where, control->objectName(), hostile.name);
            Messages::clearShown();
            controller->modify();
            DataSet* set = editingSet(window);
            // return ends the sweep of this whole control, not just this value. The edit is
            // cancelled first so the window is left browsing.
            if (!set || set->state() != DataSet::State::Edit || !isWritableText(control)) {
                controller->cancel();
                Messages::clearShown();
                return;
            }
            // The stored row, the table counts and the in-memory row are all snapshotted before
            // the paste, so a refusal can later be checked against each.
            const QString table = set->writeTable();
            const QVariant id = set->value(QStringLiteral("ID"));
            const Row before = storedRow(table, id);
            const QList<qint64> countsBefore = tableCounts();
            const std::vector<QVariant> rowBefore = set->rowAt(set->currentRow()).values();
            // Pasting the held form lets a length-limited box compare equal to what it can
            // actually contain.
            paste(control, held(control, hostile.value));
            const QString field = changedField(set, rowBefore, held(control, hostile.value));
            // The box text differing from the paste means a validator rejected it. Saving must
            // then raise no error and leave the stored row unchanged.
            if (textOf(control) != held(control, hostile.value)) {
                // The box took nothing (a number box's validator): saving
                // changes nothing.
                controller->save();
                const QList<Messages::Shown> boxes = Messages::shown();
                for (const Messages::Shown& box : boxes)
                    QVERIFY2(box.kind != Messages::Kind::Error, qPrintable(what + QStringLiteral(": ") + box.text));
                // A save that left the row in edit is cancelled, so the next value starts from
                // browsing.
                if (set->isEditing())
                    controller->cancel();
                Messages::clearShown();
                QVERIFY2(
                    storedRow(table, id).values() == before.values(), qPrintable(what + QStringLiteral(": changed")));
                continue;
            }
            // No field changed and the box is not a NumberBox: the box belongs to another row set.
            // A NumberBox falls through and must be refused on save, or the check on an empty
            // field below fails.
            if (field.isEmpty() && !control->inherits("NumberBox")) {
                controller->cancel(); // not a box of this row
                Messages::clearShown();
                return;
            }
            // Whatever the outcome, no box may show an engine error.
            controller->save();
            const QList<Messages::Shown> boxes = Messages::shown();
            for (const Messages::Shown& box : boxes)
                QVERIFY2(!isSqlFailure(box), qPrintable(what + QStringLiteral(": ") + box.text));
            // Still editing after save means the save was refused. At least one message must
            // explain it, and neither the row nor any table count may change.
            if (set->isEditing()) {
                // Refused: a message says why, and nothing was written.
                QVERIFY2(!boxes.isEmpty(), qPrintable(what + QStringLiteral(": refused without a message")));
                ++m_refused;
                controller->cancel();
                Messages::clearShown();
                QVERIFY2(storedRow(table, id).values() == before.values(),
                    qPrintable(what + QStringLiteral(": half-written")));
                QVERIFY2(tableCounts() == countsBefore, qPrintable(what + QStringLiteral(": rows added or removed")));
                continue;
            }
            // Reaching here means the save went through. An empty field means the text went into a
            // number column, which counts as a failure.
            QVERIFY2(
                !field.isEmpty(), qPrintable(what + QStringLiteral(": a text saved as a number; ") + describe(boxes)));
            // The stored text is read back from the database through the field changedField found.
            const QString stored = storedRow(table, id).text(field);
            QVERIFY2(stored == held(control, hostile.value),
                qPrintable(what
                    + QStringLiteral(" (%1): stored as \"%2\"; boxes: %3")
                          .arg(field, stored.left(40), describe(boxes))));
            QVERIFY2(tableCounts() == countsBefore, qPrintable(what + QStringLiteral(": rows added or removed")));
            ++m_stored;
        }
    }

    // Every text box of every row set of a maintenance window.
    void sweepMaintenanceWindow(QWidget* window, const QString& where)
    {
        // Each controller enters modify once so the boxes visible during editing can be listed,
        // then cancels before the sweep. Line edits inside combo boxes and hidden widgets are left
        // out.
        const QList<MaintenanceController*> controllers = window->findChildren<MaintenanceController*>();
        QVERIFY2(!controllers.isEmpty(), qPrintable(where));
        int swept = 0;
        for (MaintenanceController* controller : controllers) {
            controller->modify();
            QList<QWidget*> boxes;
            if (editingSet(window) && editingSet(window)->state() == DataSet::State::Edit) {
                for (QWidget* w : window->findChildren<QWidget*>())
                    if (isWritableText(w) && !qobject_cast<QComboBox*>(w->parentWidget()) && !w->isHidden())
                        boxes << w;
            }
            controller->cancel();
            Messages::clearShown();
            for (QWidget* control : boxes) {
                sweepControl(controller, window, control, where);
                // QVERIFY2 inside sweepControl returns only from that function, so this check
                // stops the whole window sweep at the first failure.
                if (QTest::currentTestFailed())
                    return;
                ++swept;
            }
        }
        // A window where no box was swept fails, so a broken box filter cannot pass unnoticed.
        QVERIFY2(swept > 0, qPrintable(where + QStringLiteral(": no text box swept")));
        qInfo("%s: %d text boxes; values stored %d, refused with a message %d", qPrintable(where), swept, m_stored,
            m_refused);
        m_stored = m_refused = 0;
    }

    // The rows a search gives with the text bound as a parameter in place of
    // its literal: what the statement means when the text cannot change it.
    qint64 expectedRows(const QueryKind& kind, const QString& label, const QString& text)
    {
        // The criterion is built with a marker, then the marker is replaced to splice the
        // parameter into the literal. A literal such as '%QQSENTINELQQ%' becomes '%' || ?1 || '%',
        // so the text is bound and cannot change the statement.
        const QString sentinel = QStringLiteral("QQSENTINELQQ");
        QueryCriteria criteria;
        criteria.insert(label, sentinel);
        QString sql = kind.build(criteria);
        sql.replace(sentinel, QStringLiteral("' || ?1 || '"));
        QString bound = text;
        // U+0000 characters are removed from the bound copy only.
        bound.remove(QChar(0));
        // The built statement is wrapped as a subquery so only its row count is compared.
        return m_folder->open().scalar(QStringLiteral("select count(*) from (%1)").arg(sql), {bound}).toLongLong();
    }

    void sweepSearch(QWidget* window, const QueryKind& kind)
    {
        // The criteria editor, the result set and the controller are found by the names the search
        // windows share.
        auto* criteria = child<CriteriaTable>(window, "ValueListEditor1");
        auto* result = window->findChild<DataSet*>(QStringLiteral("ADOQuery3"));
        auto* controller = window->findChild<QueryController*>();
        QVERIFY(result && controller);
        for (const CriterionRow& row : kind.rows) {
            // Only text and number criteria take typed text; the other kinds are skipped.
            if (row.kind != CriterionKind::Text && row.kind != CriterionKind::Number)
                continue;
            for (const Hostile& hostile : hostileValues()) {
                const QString what = QStringLiteral("%1 %2: %3").arg(kind.name, row.label, hostile.name);
                // Each value goes into one criterion while all the others stay empty.
                QVERIFY2(criteria->setValueText(row.label, hostile.value), qPrintable(what));
                Messages::clearShown();
                click(window, "bsSkinButton1");
                // Every value in the table is expected to fail the number check, and no search
                // starts. The message must be a non-error box that names the row.
                if (row.kind == CriterionKind::Number) {
                    // No number: the check names the row before any SQL runs.
                    QVERIFY2(!controller->isRunning() && Messages::lastShown()
                            && Messages::lastShown()->kind != Messages::Kind::Error
                            && Messages::lastShown()->text.contains(row.label),
                        qPrintable(what));
                    Messages::clearShown();
                    QVERIFY(criteria->setValueText(row.label, QString()));
                    continue;
                }
                // Polls for up to 20 seconds, processing events in 5 ms slices, until the search
                // finishes.
                QElapsedTimer waited;
                waited.start();
                while (controller->isRunning() && waited.elapsed() < 20000) {
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                    QThread::usleep(200);
                }
                QVERIFY2(!controller->isRunning(), qPrintable(what));
                const QList<Messages::Shown> boxes = Messages::shown();
                for (const Messages::Shown& box : boxes)
                    QVERIFY2(box.kind != Messages::Kind::Error, qPrintable(what + QStringLiteral(": ") + box.text));
                QVERIFY2(result->isOpen(), qPrintable(what + QStringLiteral(": no result; ") + describe(boxes)));
                // The window's row count must equal that of the same search with the text bound as
                // a parameter.
                const qint64 expected = expectedRows(kind, row.label, hostile.value);
                QVERIFY2(result->rowCount() == expected,
                    qPrintable(what + QStringLiteral(": %1 rows, %2 expected").arg(result->rowCount()).arg(expected)));
                // The criterion is emptied so the next value or row starts from a clean criteria
                // table.
                QVERIFY(criteria->setValueText(row.label, QString()));
            }
        }
    }

private slots:
    void init()
    {
        // init runs before every test function, so each one gets a fresh folder, database and
        // message state.
        m_folder = startClinicTest();
        // Seeds three categories, three drugs, one template (ID 1) with two lines, one record (ID
        // 1) and one historical prescription (ID 10) with two lines. Some texts already contain
        // "%", "_" or a quote, so searches on those values can match rows.
        m_folder->open().execScript(
            "insert into 类别表 (ID, 类别名称, 一级科目名, 说明) values (1, '中药', '补虚药', ''), (2, '西药', '抗感染药', ''),"
            " (3, '药方库', '补益剂', '');"
            "insert into 药品表 (ID, 类别ID, 药品名, 品种, 规格, 单位, 买入单价, 卖出单价, 库存量, 输入码, 说明) values"
            " (1, '1', '黄芪', '饮片', '饮片', '克', 0.04, 0.06, 1000, 'HQ', '50% a_b'),"
            " (2, '1', '当归', '饮片', '', '克', 0.1, 0.15, 800, 'DG', 'O''Neil'),"
            " (3, '2', '阿莫西林胶囊', '胶囊剂', '0.25g*24粒', '盒', 8, 12.5, 20, 'AMXLJN', '');"
            "insert into 药方主表 (ID, 类别ID, 药方名, 说明, 说明2) values (1, '3', '当归补血汤', '经典方', '黄芪30克|当归6克');"
            "insert into 药方从表 (药方主表ID, 药品名, 规格, 单位, 数量, 备注) values"
            " ('1', '黄芪', '饮片', '克', 30, '50%'), ('1', '当归', '', '克', 6, '');"
            "insert into 病历表 (ID, 病历编号, 姓名, 性别, 年龄, 首诊日期, 主诉, 诊断) values"
            " (1, 'T20240105090000', 'O''Neil', '男', '40岁', '2024-01-05 09:00:00', '乏力 50%', '虚劳');"
            "insert into 药方主表 (ID, 单据号, 病历ID, 姓名, 性别, 日期, 剂数, 扣减库存次数, 处方金额, 处方总金额) values"
            " (10, 'C20240105091000', 1, 'O''Neil', '男', '2024-01-05 09:10', 3, 0, 2.7, 8.1);"
            "insert into 药方从表 (药方主表ID, 药品名, 规格, 单位, 数量, 备注, 单价, 小计) values"
            " ('10', '黄芪', '饮片', '克', 30, 'a_b', 0.06, 1.8), ('10', '当归', '', '克', 6, '', 0.15, 0.9);");
        m_dm = std::make_unique<TDM>(kClinicDatabaseFile);
        programValues().CurrentUserName = QStringLiteral("李医师");
        // Windows opened through the Open* functions become subwindows of this area. The tests
        // take the newest one with subWindowList().last().
        m_area = std::make_unique<QMdiArea>();
        m_area->resize(1100, 800);
        setMdiArea(m_area.get());
    }

    void cleanup()
    {
        // A queued modal handler that was never used fails the test. The area is detached before
        // it is destroyed, and the folder goes last so the working folder is restored after
        // everything using it is gone.
        QCOMPARE(pendingModalHandlers(), 0);
        setMdiArea(nullptr);
        m_area.reset();
        m_dm.reset();
        m_folder.reset();
    }

    // Each window lives in its own scope and is destroyed before the next is built.
    void maintenanceWindowsStoreOrRefuseEveryValue()
    {
        {
            TfrmGoods window;
            sweepMaintenanceWindow(&window, QStringLiteral("存货管理"));
        }
        {
            Tfrmpaper window;
            // The second tab shows the template's lines. The check confirms that the two seeded
            // lines of template 1 are loaded before sweeping.
            child<QTabWidget>(&window, "PageControl2")->setCurrentIndex(1); // the lines of the first template
            QVERIFY(window.findChild<DataSet*>(QStringLiteral("ADOQueryD"))->rowCount() == 2);
            sweepMaintenanceWindow(&window, QStringLiteral("药方库"));
        }
        {
            TfrmGoodsClass window;
            sweepMaintenanceWindow(&window, QStringLiteral("药品类别"));
        }
        {
            TfrmPaperClass window;
            sweepMaintenanceWindow(&window, QStringLiteral("药方类别"));
        }
        {
            TfrmUserinfo window;
            sweepMaintenanceWindow(&window, QStringLiteral("用户列表"));
        }
    }

    void recordWindowStoresOrRefusesEveryValue()
    {
        // Opens record 1; the test then takes the newest subwindow as the record window.
        QVERIFY(OpenMedicalRecord(QStringLiteral("1")));
        auto* window = qobject_cast<Tfrmill*>(m_area->subWindowList().last()->widget());
        QVERIFY(window);
        auto* record = child<DataSet>(window, "ADOQuery1");
        int swept = 0;
        for (QWidget* control : window->findChildren<QWidget*>()) {
            // Uses the same box filter as the maintenance sweep.
            if (!isWritableText(control) || qobject_cast<QComboBox*>(control->parentWidget()) || control->isHidden())
                continue;
            for (const Hostile& hostile : hostileValues()) {
                // Snapshots are retaken for each value, because an earlier accepted value changes
                // what is stored.
                const Row before = storedRow(QStringLiteral("病历表"), 1);
                const std::vector<QVariant> rowBefore = record->rowAt(record->currentRow()).values();
                Messages::clearShown();
                paste(control, hostile.value);
                const QString field = changedField(record, rowBefore, held(control, hostile.value));
                // No field changed: the box is not bound to the record. break skips its remaining
                // values, and the box is not counted.
                if (field.isEmpty())
                    break; // not a box of the record
                const QString what = QStringLiteral("病历 %1 (%2): %3").arg(control->objectName(), field, hostile.name);
                // The save button must always answer with a message. Only "保存成功" as the last box
                // counts as stored.
                click(window, "bsSkinButton1");
                const QList<Messages::Shown> boxes = Messages::shown();
                QVERIFY2(!boxes.isEmpty(), qPrintable(what));
                for (const Messages::Shown& box : boxes)
                    QVERIFY2(!isSqlFailure(box), qPrintable(what + QStringLiteral(": ") + box.text));
                const Row after = storedRow(QStringLiteral("病历表"), 1);
                if (boxes.last().text == QStringLiteral("保存成功")) {
                    QVERIFY2(after.text(field) == held(control, hostile.value),
                        qPrintable(what + QStringLiteral(": stored as \"%1\"").arg(after.text(field).left(40))));
                } else {
                    QVERIFY2(after.values() == before.values(), qPrintable(what + QStringLiteral(": half-written")));
                    // Back to what is stored, for the next value.
                    paste(control, before.text(field));
                }
                // A box is counted once, after it has taken the last value of the table.
                if (hostile.value == hostileValues().last().value)
                    ++swept;
            }
        }
        qInfo("病历: %d text boxes", swept);
        // At least 10 boxes are swept, and the record count stays at its seeded 1.
        QVERIFY(swept >= 10);
        QCOMPARE(count(QStringLiteral("病历表")), 1);
    }

    void searchesKeepEveryTextInsideItsLiteral()
    {
        {
            TfrmgoodsQuery window;
            sweepSearch(&window, DrugQueryKind());
        }
        {
            TfrmpaperQuery window;
            sweepSearch(&window, LibraryQueryKind());
        }
        {
            TfrmpaperOld window;
            sweepSearch(&window, HistoryQueryKind());
        }
        {
            TfrmQuery001 window;
            sweepSearch(&window, UsageQueryKind());
        }
        {
            TfrmillQuery window;
            sweepSearch(&window, RecordQueryKind());
        }
    }

    void prescriptionHeaderStoresOrRefusesEveryValue()
    {
        // The five header edits are named directly; an edit that is not writable ends its loop
        // without a check.
        const QStringList edits = {"bsSkinEdit1", "bsSkinEdit3", "bsSkinEdit4", "bsSkinEdit5", "bsSkinEdit7"};
        for (const QString& name : edits) {
            for (const Hostile& hostile : hostileValues()) {
                const QString what = QStringLiteral("开药方 %1: %2").arg(name, hostile.name);
                // Each value gets a fresh prescription window with one line (黄芪, 10 克), so the
                // save has something to write.
                QVERIFY(OpenPrescriptionWriting());
                QPointer<TfrmOpenPaper> window = qobject_cast<TfrmOpenPaper*>(m_area->subWindowList().last()->widget());
                QVERIFY(window);
                QVERIFY(!AddLinesToOpenPrescription(nullptr, {{"黄芪", "饮片", "10", "克"}}).isEmpty());
                auto* edit = window->findChild<QLineEdit*>(name);
                QVERIFY2(edit, qPrintable(name));
                // The window is closed and its subwindow deleted, so the next edit starts with an
                // empty area.
                if (!isWritableText(edit)) {
                    window->close();
                    delete m_area->subWindowList().last();
                    break;
                }
                const QList<qint64> countsBefore = tableCounts();
                const QString pasted = held(edit, hostile.value);
                Messages::clearShown();
                paste(edit, hostile.value);
                // bsSkinButton14 saves the prescription to history.
                child<QAbstractButton>(window, "bsSkinButton14")->click();
                const QList<Messages::Shown> boxes = Messages::shown();
                for (const Messages::Shown& box : boxes)
                    QVERIFY2(!isSqlFailure(box), qPrintable(what + QStringLiteral(": ") + box.text));
                QVERIFY2(!boxes.isEmpty(), qPrintable(what));
                // On success the window closes itself; QTRY_VERIFY waits for that. The newest 药方主表
                // row must hold the pasted text in some column, and 药方从表 must gain exactly one row
                // (countsBefore[3] + 1) for the one line.
                if (boxes.last().text.startsWith(QStringLiteral("保存到历史药方完成"))) {
                    QTRY_VERIFY(window.isNull());
                    const Row master = m_folder->open()
                                           .query(QStringLiteral("select * from 药方主表 order by ID desc limit 1"))
                                           .firstOrEmpty();
                    QStringList values;
                    for (const QVariant& v : master.values())
                        values << v.toString();
                    QVERIFY2(values.contains(pasted), qPrintable(what + QStringLiteral(": not stored as pasted")));
                    QCOMPARE(count(QStringLiteral("药方从表")), countsBefore[3] + 1);
                } else {
                    // Refused: no table count may change. All subwindows are deleted so that
                    // last() finds the next iteration's new window.
                    QVERIFY2(tableCounts() == countsBefore, qPrintable(what + QStringLiteral(": half-written")));
                    while (!m_area->subWindowList().isEmpty())
                        delete m_area->subWindowList().last();
                }
            }
        }
    }

    // The old prescription's header saved back with each value in each box.
    void historicalPrescriptionStoresOrRefusesEveryValue()
    {
        // Opens the seeded historical prescription, ID 10.
        QVERIFY(OpenHistoricalPrescription(QStringLiteral("10")));
        auto* window = qobject_cast<TfrmOnePaper*>(m_area->subWindowList().last()->widget());
        QVERIFY(window);
        int swept = 0;
        for (QLineEdit* edit : window->findChildren<QLineEdit*>()) {
            // Line edits inside combo boxes and spin boxes belong to those widgets and are
            // skipped.
            if (!isWritableText(edit) || edit->isHidden() || qobject_cast<QComboBox*>(edit->parentWidget())
                || qobject_cast<QAbstractSpinBox*>(edit->parentWidget()))
                continue;
            for (const Hostile& hostile : hostileValues()) {
                const QString what = QStringLiteral("旧药方 %1: %2").arg(edit->objectName(), hostile.name);
                const Row before = storedRow(QStringLiteral("药方主表"), 10);
                const QList<qint64> countsBefore = tableCounts();
                Messages::clearShown();
                paste(edit, hostile.value);
                // A box whose text differs after the paste rejected it, so a successful save is
                // not expected to contain the value.
                const bool taken = edit->text() == held(edit, hostile.value); // a number box takes no text
                child<QAbstractButton>(window, "bsSkinButton14")->click();
                const QList<Messages::Shown> boxes = Messages::shown();
                QVERIFY2(!boxes.isEmpty(), qPrintable(what));
                for (const Messages::Shown& box : boxes)
                    QVERIFY2(!isSqlFailure(box), qPrintable(what + QStringLiteral(": ") + box.text));
                const Row after = storedRow(QStringLiteral("药方主表"), 10);
                // Saving back must not add rows. When the save fails, the stored header must be
                // unchanged.
                if (boxes.last().text == QStringLiteral("保存回原来的历史药方完成")) {
                    QStringList values;
                    for (const QVariant& v : after.values())
                        values << v.toString();
                    // When the box took the value, some column of row 10 must now hold it.
                    QVERIFY2(!taken || values.contains(held(edit, hostile.value)),
                        qPrintable(what + QStringLiteral(": not stored as pasted")));
                } else {
                    QVERIFY2(after.values() == before.values(),
                        qPrintable(what + QStringLiteral(": half-written; ") + describe(boxes)));
                }
                QVERIFY2(tableCounts() == countsBefore, qPrintable(what + QStringLiteral(": rows added or removed")));
            }
            ++swept;
        }
        qInfo("旧药方: %d text boxes", swept);
        QVERIFY(swept >= 3);
    }

    // A line's text cells (备注, 药品名, 规格, 单位) typed with each value, then
    // the prescription saved:
    // stored (trimmed, as line texts are), or refused with a message and nothing written.
    void prescriptionLineTextsStoreOrRefuseEveryValue()
    {
        // Each of the four columns is tried with each value, in a fresh window every time.
        for (const char* field : {"备注", "药品名", "规格", "单位"})
            for (const Hostile& hostile : hostileValues()) {
                const QString column = QString::fromUtf8(field);
                const QString what = QStringLiteral("开药方 %1: %2").arg(column, hostile.name);
                QVERIFY(OpenPrescriptionWriting());
                QPointer<TfrmOpenPaper> window = qobject_cast<TfrmOpenPaper*>(m_area->subWindowList().last()->widget());
                QVERIFY(window);
                QVERIFY(!AddLinesToOpenPrescription(nullptr, {{"黄芪", "饮片", "10", "克"}}).isEmpty());
                // The value is written straight into the line set, not through a cell editor, and
                // posted before saving.
                DataSet& lines = window->lineSet().rows();
                lines.first();
                lines.edit();
                lines.setValue(column, hostile.value);
                lines.post();
                const QList<qint64> countsBefore = tableCounts();
                Messages::clearShown();
                child<QAbstractButton>(window, "bsSkinButton14")->click();
                const QList<Messages::Shown> boxes = Messages::shown();
                QVERIFY2(!boxes.isEmpty(), qPrintable(what));
                for (const Messages::Shown& box : boxes)
                    QVERIFY2(!isSqlFailure(box), qPrintable(what + QStringLiteral(": ") + box.text));
                if (boxes.last().text.startsWith(QStringLiteral("保存到历史药方完成"))) {
                    QTRY_VERIFY(window.isNull());
                    // The newest 药方从表 row holds the line just saved.
                    const QString stored
                        = m_folder->open()
                              .scalar(QStringLiteral("select %1 from 药方从表 order by ID desc limit 1").arg(column))
                              .toString();
                    // A prescription's line texts are saved trimmed.
                    QVERIFY2(stored == hostile.value.trimmed(),
                        qPrintable(what + QStringLiteral(": stored as ") + stored.left(40)));
                } else {
                    QVERIFY2(tableCounts() == countsBefore,
                        qPrintable(what + QStringLiteral(": half-written; ") + describe(boxes)));
                    while (!m_area->subWindowList().isEmpty())
                        delete m_area->subWindowList().last();
                }
            }
    }

    // The drug picker's quantity cell, the one cell of a picker a user types
    // in: a line with that quantity, or a message and no line.
    void drugPickerQuantityTakesOrRefusesEveryValue()
    {
        // One prescription window serves all values; the picker adds lines to it but never saves.
        QVERIFY(OpenPrescriptionWriting());
        auto* window = qobject_cast<TfrmOpenPaper*>(m_area->subWindowList().last()->widget());
        QVERIFY(window);
        DataSet& lines = window->lineSet().rows();
        for (const Hostile& hostile : hostileValues()) {
            const QString what = QStringLiteral("选择中药 数量: %1").arg(hostile.name);
            // Captures hostile by reference and runs while InsertPickedDrugs shows its dialog. It
            // types the value into column 4 of the first drug of the first group, checks that drug
            // and clicks BtnOk.
            whenModalShown([&](QWidget* dialog) {
                QTreeWidgetItem* drug = child<QTreeWidget>(dialog, "vGridTree")->topLevelItem(0)->child(0);
                drug->setText(4, hostile.value);
                drug->setCheckState(0, Qt::Checked);
                click(dialog, "BtnOk");
            });
            const int before = lines.rowCount();
            Messages::clearShown();
            InsertPickedDrugs(window, lines, QStringLiteral("中药"));
            // The handler must have been used; otherwise no dialog was shown.
            QCOMPARE(pendingModalHandlers(), 0);
            const QList<Messages::Shown> boxes = Messages::shown();
            for (const Messages::Shown& box : boxes)
                QVERIFY2(!isSqlFailure(box), qPrintable(what + QStringLiteral(": ") + box.text));
            // Either no line with a message, or exactly one new line with no message.
            if (lines.rowCount() == before)
                QVERIFY2(!boxes.isEmpty(), qPrintable(what + QStringLiteral(": no line and no message")));
            else
                QVERIFY2(lines.rowCount() == before + 1 && boxes.isEmpty(), qPrintable(what + describe(boxes)));
        }
        // Only the two seeded 药方主表 rows remain, so picking saved nothing.
        QCOMPARE(count(QStringLiteral("药方主表")), 2);
    }

    void incompatibilityRulesStoreOrRefuseEveryValue()
    {
        TfrmIncompatibility window;
        window.show(); // the pages of a tab widget are laid out when shown: the clicks reach the buttons
        // A whole valid rule is filled in first, so only the one box under test holds a hostile
        // value.
        for (const char* name : {"edName", "edSideA", "edSideB", "edSource"}) {
            for (const Hostile& hostile : hostileValues()) {
                const QString what = QStringLiteral("配伍禁忌 %1: %2").arg(QString::fromUtf8(name), hostile.name);
                // A whole rule, then the hostile value in one box.
                paste(child(&window, "edName"), QStringLiteral("测试规则"));
                paste(child(&window, "edSideA"), QStringLiteral("甘草"));
                paste(child(&window, "edSideB"), QStringLiteral("甘遂"));
                paste(child(&window, "edSource"), QStringLiteral("本院"));
                paste(child(&window, name), hostile.value);
                Messages::clearShown();
                click(&window, "btnAdd");
                for (const Messages::Shown& box : Messages::shown())
                    QVERIFY2(!isSqlFailure(box) && box.kind != Messages::Kind::Error,
                        qPrintable(what + QStringLiteral(": ") + box.text));
            }
        }
        // Passes only if the table holds more rows than there are built-in rules, that is, at
        // least one add was stored.
        QVERIFY(count(QStringLiteral("配伍禁忌")) > int(clinic::builtInIncompatibilityRules().size()));

        // The page of the clinic's own doses: a whole range, then the hostile value in one box.
        child<QTabWidget>(&window, "PageControl1")->setCurrentIndex(1);
        // The same pattern on the dose page: a valid range, then one box overwritten.
        for (const char* name : {"edDoseName", "edDoseLowest", "edDoseHighest", "edDoseNote"}) {
            for (const Hostile& hostile : hostileValues()) {
                const QString what = QStringLiteral("本院用量 %1: %2").arg(QString::fromUtf8(name), hostile.name);
                paste(child(&window, "edDoseName"), QStringLiteral("附子"));
                paste(child(&window, "edDoseLowest"), QStringLiteral("3"));
                paste(child(&window, "edDoseHighest"), QStringLiteral("20"));
                paste(child(&window, "edDoseNote"), QStringLiteral("本院"));
                paste(child(&window, name), hostile.value);
                Messages::clearShown();
                click(&window, "btnSetDose");
                const QList<Messages::Shown> boxes = Messages::shown();
                for (const Messages::Shown& box : boxes)
                    QVERIFY2(!isSqlFailure(box) && box.kind != Messages::Kind::Error,
                        qPrintable(what + QStringLiteral(": ") + box.text));
                // Only a silent success with the note box under test is checked: the stored 备注 of
                // 附子 must equal the box text trimmed.
                if (boxes.isEmpty() && QByteArray(name) == "edDoseNote")
                    QCOMPARE(m_folder->open().scalar("select 备注 from 本院用量 where 药名='附子'").toString(),
                        child<QLineEdit>(&window, "edDoseNote")->text().trimmed());
            }
        }
    }

    // The three settings take every value as typed, and the login dialog,
    // prefilled with them, matches no user by them: one message for each
    // attempt, and nobody logged in. A user stored with such a name and
    // password logs in by typing exactly those.
    void settingsAndLoginTakeEveryValueAsTyped()
    {
        // Each value goes into all three settings, then through a failed login and a successful
        // one.
        const QList<ClinicSetting> settings
            = {ClinicSetting::ClinicName, ClinicSetting::DefaultLoginName, ClinicSetting::DefaultPassword};
        for (const Hostile& hostile : hostileValues()) {
            // Set again for each value, since a login later in the loop changes who is current.
            programValues().CurrentUserID = QStringLiteral("1"); // ADMIN: the settings are the administrator's
            for (ClinicSetting setting : settings) {
                // Queued before the command, which reads its input from this value.
                Messages::setNextInput(hostile.value);
                QVERIFY2(runSettingCommand(nullptr, setting), hostile.name);
                const QString column = settingCommandTexts(setting).column;
                // The default password is this computer's (li.ini), the others the database's.
                QCOMPARE(setting == ClinicSetting::DefaultPassword
                        ? defaultPasswordOfThisComputer()
                        : m_folder->open().scalar(QStringLiteral("select %1 from 设置表").arg(column)).toString(),
                    hostile.value);
            }
            // The in-memory clinic name must also take the value.
            QCOMPARE(programValues().ClinicName, hostile.value);

            const QList<qint64> before = tableCounts();
            // Resetting the messages makes the count of exactly 1 below refer only to this login
            // attempt.
            Messages::reset();
            Messages::setTestMode(true);
            // The first handler checks that the dialog is prefilled with the settings' values and
            // accepts it. The second rejects the next modal widget, so Login gives up.
            whenModalShown([&](QWidget* w) {
                QCOMPARE(w->findChild<QLineEdit*>("LoginNameEdit")->text(), hostile.value);
                QCOMPARE(w->findChild<QLineEdit*>("PasswordEdit")->text(), hostile.value);
                acceptDialog(w);
            });
            whenModalShown([](QWidget* w) { rejectDialog(w); });
            // Cleared so that an empty name afterwards shows that nobody logged in.
            programValues().CurrentUserName.clear();
            QVERIFY2(!Login(), hostile.name);
            QCOMPARE(Messages::shown().size(), 1);
            QVERIFY(programValues().CurrentUserName.isEmpty());
            QCOMPARE(tableCounts(), before);

            // The stored user has the value as 用户名 and as 密码, so the prefilled dialog matches it.
            // CurrentUserName is expected to become the 登陆名, 来客.
            m_folder->open().execute("insert into 用户表 (用户名, 登陆名, 密码) values (?, ?, ?)",
                {hostile.value, QStringLiteral("来客"), hostile.value});
            whenModalShown([](QWidget* w) { acceptDialog(w); });
            QVERIFY2(Login(), hostile.name);
            QCOMPARE(programValues().CurrentUserName, QStringLiteral("来客"));
            // Removed so that the next value's insert finds no earlier 来客 row.
            m_folder->open().execute("delete from 用户表 where 登陆名 = '来客'");
        }
    }
};

// Creates the application and runs every private slot, with init and cleanup around each test
// function.
QTEST_MAIN(TestHostileInput)
#include "HostileInputTest.moc"
