#pragma once

#include <QString>
#include <QWidget>

class DataGrid;
class DataSet;
class FieldBinder;
class LinePanel;
class MaintenanceController;
class QLabel;
class QLineEdit;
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
//   ADOQueryD              the lines of the template shown on TabSheet3
//   linePanel              their editor (LinePanel: 药品名 规格 单位 数量 备注,
//                          新增 删除 修改 保存 取消 刷新, the grid DBGridEhD, the
//                          choice list of an input code, the description menu)
// Its opener is OpenRecipeLibrary (clinic/common/Openers.h).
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
    void bsSkinButton14Click(); // 添加到开药方
    void ADOQuery1AfterScroll();
    void PageControl2Change(int page);
    void PopupMenu1Popup(const QPoint& pos); // the line grid's context menu
    LinePanel* linePanel() const { return m_linePanel; }

private:
    void buildWidgets();
    QWidget* buildTemplatePage();
    QWidget* buildLinePage();
    void bindControllers();
    void loadTemplates();
    void showLinePage();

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
    LinePanel* m_linePanel = nullptr;
    DataGrid* DBGridEhD;
    FieldBinder* m_templateFields = nullptr;
    MaintenanceController* m_templates = nullptr;

    QString m_currentCategoryId;
    // The template whose lines the line list shows: a saved line belongs to it.
    QString m_linesTemplateId;
    bool m_holdTemplateLoads = false;
};
