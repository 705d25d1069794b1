#pragma once

#include <QString>
#include <QWidget>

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
class QTabWidget;

// The prescription library "药方库管理" (an MDI child): templates filed under
// the library's categories, and each template's lines.
//
//   bsSkinButton1          编辑类别: the library category editor, then the
//                          category list is read again
//   PageControl1/TabSheet1 "药方库": the category grid DBGridEh1 over ADOQuery1
//   PageControl2           pages TabSheet2 "药方名" (templates) and
//                          TabSheet3 "药方项" (the current template's lines)
//   ADOQuery3, DBGridEh3   the templates of the current category
//   bsSkinDBEdit1, DBMemo1 药方名, 说明
//   bsSkinButton2..7       新增 删除 修改 保存 取消 刷新 of templates
//   bsSkinButton14         添加到开药方: the template's lines into the one open
//                          prescription window
//   ADOQueryD, DBGridEhD   the lines of the template shown on TabSheet3
//   bsSkinDBEdit2..4       药品名 规格 单位;  bsSkinDBNumericEdit1 数量;
//   DBMemo2                备注
//   bsSkinButton8..13      新增 删除 修改 保存 取消 刷新 of lines
//   PopupMenu1             the line grid's menu: the drug's description
//   PopupMenu2             the drugs an input code typed into 药品名 matches
class Tfrmpaper : public QWidget
{
    Q_OBJECT

public:
    // Builds the window, opens the category list and shows the templates of
    // the first category. Throws when the category list cannot be read.
    explicit Tfrmpaper(QWidget* parent = nullptr);

    // Shows the given category and template; an empty category changes
    // nothing, an unknown template leaves the first one current.
    void positionOn(const QString& categoryId, const QString& templateId);

    QString currentCategoryId() const { return m_currentCategoryId; }

    void bsSkinButton1Click();  // 编辑类别
    void bsSkinButton2Click();  // 新增 template
    void bsSkinButton3Click();  // 删除
    void bsSkinButton4Click();  // 修改
    void bsSkinButton5Click();  // 保存
    void bsSkinButton6Click();  // 取消
    void bsSkinButton7Click();  // 刷新
    void bsSkinButton8Click();  // 新增 line
    void bsSkinButton9Click();  // 删除
    void bsSkinButton10Click(); // 修改
    void bsSkinButton11Click(); // 保存
    void bsSkinButton12Click(); // 取消
    void bsSkinButton13Click(); // 刷新
    void bsSkinButton14Click(); // 添加到开药方
    void ADOQuery1AfterScroll();
    void PageControl2Change(int page);
    void bsSkinDBEdit2KeyUp();                   // Enter: look the input code up
    void PopupMenu2Click(const QString& drugId); // a drug chosen from the pick menu
    void PopupMenu1Popup(const QPoint& pos);     // the line grid's context menu

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWidgets();
    QWidget* buildTemplatePage();
    QWidget* buildLinePage();
    void bindControllers();
    void loadTemplates();
    void showLinePage();
    void fillDescriptionMenu();

    DataSet* ADOQuery1;
    DataSet* ADOQuery3;
    DataSet* ADOQueryD;
    QPushButton* bsSkinButton1;
    QTabWidget* PageControl1;
    DataGrid* DBGridEh1;
    QTabWidget* PageControl2;
    QWidget* TabSheet2;
    QWidget* TabSheet3;
    QLineEdit* bsSkinDBEdit1;
    QPlainTextEdit* DBMemo1;
    QPushButton* bsSkinButton2;
    QPushButton* bsSkinButton3;
    QPushButton* bsSkinButton4;
    QPushButton* bsSkinButton5;
    QPushButton* bsSkinButton6;
    QPushButton* bsSkinButton7;
    QPushButton* bsSkinButton14;
    DataGrid* DBGridEh3;
    QLineEdit* bsSkinDBEdit2;
    QLineEdit* bsSkinDBEdit3;
    QLineEdit* bsSkinDBEdit4;
    NumberBox* bsSkinDBNumericEdit1;
    QPlainTextEdit* DBMemo2;
    QPushButton* bsSkinButton8;
    QPushButton* bsSkinButton9;
    QPushButton* bsSkinButton10;
    QPushButton* bsSkinButton11;
    QPushButton* bsSkinButton12;
    QPushButton* bsSkinButton13;
    DataGrid* DBGridEhD;
    QMenu* PopupMenu1;
    QMenu* PopupMenu2;
    FieldBinder* m_templateFields = nullptr;
    FieldBinder* m_lineFields = nullptr;
    MaintenanceController* m_templates = nullptr;
    MaintenanceController* m_lines = nullptr;

    QString m_currentCategoryId;
    // The template whose lines the line list shows: a saved line belongs to it.
    QString m_linesTemplateId;
    bool m_holdTemplateLoads = false;
};

// Opens a new library window as a tab of the main window, positioned on a
// category and a template when given; false when it could not be made.
bool OpenPaper(const QString& categoryId = QString(), const QString& templateId = QString());
