#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The save-to-library dialog "保存到药方库": asks under which 药方库 category,
// name and description a prescription is saved as a new template. It only
// collects the answers; the caller writes the template.
//
//   bsSkinComboBox1  选择药方类别 (a fixed list, read anew at each drop-down)
//   bsSkinButton3    编辑类别 (the prescription category editor)
//   bsSkinEdit1      输入药方名        Memo1  输入药方说明
//   bsSkinButton1    确定              bsSkinButton2  取消
class TfrmURL001 : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmURL001(QWidget* parent = nullptr);

    // Shows the dialog modally: "OK" when confirmed, with the answers in
    // SharedValues under savelib001 (category), savelib002 (name) and
    // savelib003 (description); otherwise "" and nothing written.
    static QString askTemplateData(QWidget* parent);

    void bsSkinComboBox1DropDown();
    void bsSkinButton1Click(); // 确定
    void bsSkinButton2Click(); // 取消
    void bsSkinButton3Click(); // 编辑类别

private:
    QComboBox* bsSkinComboBox1;
    QPushButton* bsSkinButton3;
    QLineEdit* bsSkinEdit1;
    QPlainTextEdit* Memo1;
    QPushButton* bsSkinButton1;
    QPushButton* bsSkinButton2;
};
