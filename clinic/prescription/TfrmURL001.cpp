/*
 * The save-to-library dialog has three inputs: a category list that rereads the 药方库 category names
 * each time it drops down, a name edit and a description memo. Confirming with a non-empty name
 * writes the three answers to SharedValues and accepts. askTemplateData runs the dialog modally
 * and turns the outcome into "OK" or an empty string, so a caller reads the answers only after
 * "OK". 编辑类别 opens the category editor, and its changes appear in the list on the next drop-down.
 */
#include "clinic/prescription/TfrmURL001.h"

#include "clinic/common/Openers.h"
#include "clinic/common/SharedValues.h"
#include "clinic/common/Skins.h"
#include "clinic/db/TDM.h"
#include "clinic/prescription/SaveOps.h"
#include "platform/widgets/ErrorGuard.h"
#include "platform/widgets/Messages.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <functional>

namespace {

// A fixed list that is filled anew each time it drops down.
class DropDownComboBox : public QComboBox
{
public:
    using QComboBox::QComboBox;
    // When this is unset, the box behaves as a plain QComboBox.
    std::function<void()> beforeDropDown;

    void showPopup() override
    {
        // The refresh runs before the popup opens, so the list shown is already the current one.
        if (beforeDropDown)
            beforeDropDown();
        QComboBox::showPopup();
    }
};

QLabel* label(const QString& text, QWidget* parent)
{
    auto* caption = new QLabel(text, parent);
    // Top alignment keeps each caption level with the top of its field, including the tall memo
    // row.
    caption->setAlignment(Qt::AlignRight | Qt::AlignTop);
    return caption;
}

} // namespace

TfrmURL001::TfrmURL001(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("保存到药方库"));
    auto* categories = new DropDownComboBox(this);
    categories->beforeDropDown = [this] { bsSkinComboBox1DropDown(); };
    bsSkinComboBox1 = categories;
    bsSkinComboBox1->setObjectName(QStringLiteral("bsSkinComboBox1"));
    // Together with index -1, this empty item keeps the box blank until the first drop-down, so
    // confirming without a choice saves an empty category.
    bsSkinComboBox1->addItem(QString()); // the placeholder, nothing chosen
    bsSkinComboBox1->setCurrentIndex(-1);
    bsSkinButton3 = new QPushButton(QStringLiteral("编辑类别"), this);
    bsSkinButton3->setObjectName(QStringLiteral("bsSkinButton3"));
    bsSkinEdit1 = new QLineEdit(this);
    bsSkinEdit1->setObjectName(QStringLiteral("bsSkinEdit1"));
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    bsSkinButton1 = new QPushButton(QStringLiteral("确定"), this);
    bsSkinButton1->setObjectName(QStringLiteral("bsSkinButton1"));
    bsSkinButton1->setDefault(true);
    bsSkinButton2 = new QPushButton(QStringLiteral("取消"), this);
    bsSkinButton2->setObjectName(QStringLiteral("bsSkinButton2"));

    auto* grid = new QGridLayout;
    grid->addWidget(label(QStringLiteral("选择药方类别：          "), this), 0, 0);
    grid->addWidget(bsSkinComboBox1, 0, 1);
    grid->addWidget(bsSkinButton3, 0, 2);
    grid->addWidget(label(QStringLiteral("输入药方名：          "), this), 1, 0);
    grid->addWidget(bsSkinEdit1, 1, 1, 1, 2);
    grid->addWidget(label(QStringLiteral("输入药方说明：          "), this), 2, 0);
    grid->addWidget(Memo1, 2, 1, 1, 2);
    grid->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(bsSkinButton1);
    buttons->addWidget(bsSkinButton2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid, 1);
    layout->addLayout(buttons);
    resize(516, 453);

    connect(bsSkinButton1, &QPushButton::clicked, this, &TfrmURL001::bsSkinButton1Click);
    connect(bsSkinButton2, &QPushButton::clicked, this, &TfrmURL001::bsSkinButton2Click);
    connect(bsSkinButton3, &QPushButton::clicked, this, &TfrmURL001::bsSkinButton3Click);
}

QString TfrmURL001::askTemplateData(QWidget* parent)
{
    TfrmURL001 dialog(parent);
    ApplySkin(&dialog);
    // The answers outlive the stack dialog because they are stored in SharedValues, not read from
    // its widgets.
    return dialog.exec() == QDialog::Accepted ? QStringLiteral("OK") : QString();
}

void TfrmURL001::bsSkinComboBox1DropDown()
{
    runShowingErrors(this, [&] {
        // The choice is read before clear(), which empties the current text. If the refreshed list
        // no longer holds that name (for example "外感" was renamed in the editor), findText gives
        // -1 and nothing is chosen.
        const QString chosen = bsSkinComboBox1->currentText();
        bsSkinComboBox1->clear();
        bsSkinComboBox1->addItems(libraryCategoryNames(TDM::instance().ADOmain()));
        bsSkinComboBox1->setCurrentIndex(bsSkinComboBox1->findText(chosen));
    });
}

void TfrmURL001::bsSkinButton1Click()
{
    // Only a fully empty name is refused; a name of spaces passes, and every answer is stored
    // untrimmed.
    if (bsSkinEdit1->text().isEmpty()) {
        Messages::show(this, QStringLiteral("不能没有名称"));
        return;
    }
    SharedValues& values = SharedValues::instance();
    values.setValue(SharedValues::kLibraryCategory, bsSkinComboBox1->currentText());
    values.setValue(SharedValues::kLibraryName, bsSkinEdit1->text());
    values.setValue(SharedValues::kLibraryDescription, Memo1->toPlainText());
    // The values are written before accept(), so an "OK" from askTemplateData always finds them in
    // place.
    accept();
}

void TfrmURL001::bsSkinButton2Click()
{
    reject();
}

void TfrmURL001::bsSkinButton3Click()
{
    // The list is not refreshed here; the next drop-down picks up whatever the editor changed.
    OpenRecipeCategoryEditor();
}
