#pragma once

#include <QWidget>

class DataGrid;
class DataSet;
class QComboBox;
class QLineEdit;
class QPushButton;

// The window "配伍禁忌" (MDI child, menu 药房管理): the rules a prescription
// is checked against.
//
//   ADOQuery1      every rule, built-in ones first, in the read-only grid DBGridEh1
//   cbGroup        组别 of a new rule: 十八反 十九畏 妊娠禁用 妊娠慎用
//   edName         规则名
//   edSideA        甲方 drug names, separated by "、"
//   edSideB        乙方 drug names (empty for the pregnancy groups)
//   edSource       出处
//   btnAdd         "添加规则": adds the typed rule as the clinic's own
//   btnToggle      "停用/启用": switches the current rule off or on
//   btnDelete      "删除": deletes a rule of the clinic's own (built-in ones
//                  can only be switched off)
//   btnRefresh     "刷新"
class TfrmIncompatibility : public QWidget
{
    Q_OBJECT

public:
    // Builds the window and reads the rules; throws when they cannot be read.
    explicit TfrmIncompatibility(QWidget* parent = nullptr);

    void btnAddClick();
    void btnToggleClick();
    void btnDeleteClick();
    void btnRefreshClick();

private:
    void reread();
    qint64 currentRuleId() const;

    DataSet* ADOQuery1;
    DataGrid* DBGridEh1;
    QComboBox* cbGroup;
    QLineEdit* edName;
    QLineEdit* edSideA;
    QLineEdit* edSideB;
    QLineEdit* edSource;
    QPushButton* btnAdd;
    QPushButton* btnToggle;
    QPushButton* btnDelete;
    QPushButton* btnRefresh;
};
