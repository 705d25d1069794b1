#pragma once

#include "clinic/lines/DrugLookup.h"

#include <QDate>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class DataGrid;
class DataSet;
class FieldBinder;
class MaintenanceController;
class NumberBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QueryRunner;
class DrugChoiceTable;

// What tells the line editors apart: a prescription's lines (priced, typed
// in the grid too) and a library template's lines (no price, a 刷新 button).
struct LinePanelKind
{
    LinePricing pricing = LinePricing::Priced;
    bool refreshButton = false; // bsSkinButton13 刷新
    bool gridEditable = false;  // cells of the grid can be typed into
    int memoLines = 3;          // the height of 备注
    QString nothingToDelete;    // 删除 without lines says so; empty: the question comes
};
LinePanelKind prescriptionLinePanel();
LinePanelKind templateLinePanel();

// The one line editor of 药方从表 rows, used by the prescription windows and
// the library's "药方项" page. Its widgets carry the names the windows had:
//
//   bsSkinDBEdit2/3/4      药品名 (an input code typed here opens the choice
//                          list) / 规格 / 单位
//   bsSkinDBNumericEdit1/2 数量 / 单价 (单价 only for priced lines)
//   DBMemo2                备注
//   bsSkinButton8..12(13)  新增 删除 修改 保存 取消 (刷新)
//   DBGridEhD              the lines; the owner places it (grid())
//   PopupMenu1             the drug's description (right click on the grid)
//   PopupMenu2             the choice list of the drugs an input code finds:
//                          name, 规格, 单位, 单价 and 库存量 per entry
//   lineStatus             what the last quick save did
//
// Fast entry: the letters of an input code narrow the choice list as they
// are typed; Enter takes its first entry (Up/Down choose another) and puts
// the cursor in 数量; Enter there saves the line without a message box and
// starts the next one. A new line nobody typed into is dropped when the
// editor loses the focus and before any check over the lines.
class LinePanel : public QWidget
{
    Q_OBJECT

public:
    // The panel edits `rows`; `owner` is the window the messages belong to.
    LinePanel(const LinePanelKind& kind, DataSet* rows, QWidget* owner, QWidget* parent);

    DataGrid* grid() const { return DBGridEhD; }
    // The buttons' controller: the owner adds its hooks (beforePost, afterPost)
    // and the controls locked while a line is edited.
    MaintenanceController* controller() const { return m_controller; }
    FieldBinder* fields() const { return m_fields; }
    const LinePanelKind& kind() const { return m_kind; }

    // The day the year of use counts ends with (today unless a test sets
    // another). The counts are read once, off the GUI thread, when the panel
    // is first shown (or the day is set); until they arrive the choice list
    // ranks by exact code and pinyin order only, so no key waits for them.
    void setUseCountDay(const QDate& day);
    bool useCountsReady() const { return m_uses.has_value(); }
    // Drops the line being inserted when nothing was typed into it; true
    // when one was dropped.
    bool dropUntouchedNewLine();
    // The entries the choice list shows now (captions, for tests and the
    // screenshots), and whether it is open.
    QStringList choiceCaptions() const;
    bool choiceListOpen() const;

    void bsSkinButton8Click();  // 新增
    void bsSkinButton9Click();  // 删除
    void bsSkinButton10Click(); // 修改
    void bsSkinButton11Click(); // 保存
    void bsSkinButton12Click(); // 取消
    void bsSkinButton13Click(); // 刷新
    void bsSkinDBEdit2KeyUp();  // Enter in 药品名 without an open list
    void PopupMenu1Popup();     // fills the description menu for the current line
    void PopupMenu2Click(const QString& drugId);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildWidgets();
    void buildGrid();
    void bindFields();
    Database& db();
    QWidget* nameEditor() const;
    void nameEdited(const QString& text);
    void showChoices(const QList<InputCodeMatch>& matches, QWidget* under);
    void hideChoices();
    void takeChoice(int row);
    void fillFromDrug(const InputCodeMatch& drug);
    void quantityEntered();
    void showStatus(const QString& text);
    bool handleNameKey(QWidget* editor, int key);
    const DrugUseCounts& useCounts() const;
    void readUseCounts();

    LinePanelKind m_kind;
    DataSet* m_rows;
    QWidget* m_owner;
    FieldBinder* m_fields = nullptr;
    MaintenanceController* m_controller = nullptr;
    QDate m_useDay;
    std::optional<DrugUseCounts> m_uses;
    QueryRunner* m_useReader = nullptr;
    QList<InputCodeMatch> m_choices;
    QPointer<QWidget> m_choiceEditor; // the box or grid cell the list belongs to
    int m_choiceRow = -1;             // the grid row a cell's choice fills
    bool m_touched = false;           // something was typed into the new line

public:
    QLineEdit* bsSkinDBEdit2 = nullptr;
    QLineEdit* bsSkinDBEdit3 = nullptr;
    QLineEdit* bsSkinDBEdit4 = nullptr;
    NumberBox* bsSkinDBNumericEdit1 = nullptr;
    NumberBox* bsSkinDBNumericEdit2 = nullptr;
    QPlainTextEdit* DBMemo2 = nullptr;
    QPushButton* bsSkinButton8 = nullptr;
    QPushButton* bsSkinButton9 = nullptr;
    QPushButton* bsSkinButton10 = nullptr;
    QPushButton* bsSkinButton11 = nullptr;
    QPushButton* bsSkinButton12 = nullptr;
    QPushButton* bsSkinButton13 = nullptr;
    DataGrid* DBGridEhD = nullptr;
    QMenu* PopupMenu1 = nullptr;
    DrugChoiceTable* PopupMenu2 = nullptr;
    QLabel* lineStatus = nullptr;
};
