/*
 * Provides the drug choice table and the two dialogs that deal with a line's 规格. showDrugs fills
 * read-only rows from lookup matches, and fullWidth gives the width that shows them whole, which
 * is used to size a dialog. askTemplateGrade shows the table modally and returns the chosen row as
 * an index into forms. With the box ticked, it also saves that row's 规格 as the clinic's 首选规格
 * setting. EditPreferredGrade reads and writes the same setting through an input box.
 */
#include "clinic/lines/DrugChoiceTable.h"

#include "clinic/db/ClinicSettings.h"
#include "clinic/db/TDM.h"
#include "clinic/lines/TemplateGrades.h"
#include "platform/text/NumberText.h"
#include "platform/widgets/ErrorGuard.h"
#include "platform/widgets/Messages.h"

#include <QCheckBox>

#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QVBoxLayout>

DrugChoiceTable::DrugChoiceTable(QWidget* parent)
    : QTableWidget(0, 5, parent)
{
    setHorizontalHeaderLabels({QStringLiteral("药品名"), QStringLiteral("规格"), QStringLiteral("单位"),
        QStringLiteral("单价"), QStringLiteral("库存量")});
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    verticalHeader()->hide();
}

void DrugChoiceTable::showDrugs(const QList<InputCodeMatch>& drugs)
{
    // Painting is off while every row is rebuilt, so the table repaints once at the end.
    setUpdatesEnabled(false);
    setRowCount(int(drugs.size()));
    for (int row = 0; row < drugs.size(); ++row) {
        const InputCodeMatch& drug = drugs[row];
        const QStringList cells{drug.name, drug.grade, drug.unit, fullYuanText(drug.sellingPrice), drug.stock.toString()};
        for (int column = 0; column < cells.size(); ++column) {
            auto* item = new QTableWidgetItem(cells[column]);
            // Columns 3 and 4 are 单价 and 库存量, the numeric ones, so they align right.
            if (column >= 3)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            setItem(row, column, item);
        }
    }
    resizeColumnsToContents();
    // An empty list leaves no current row (-1), which askTemplateGrade treats like 取消.
    if (!drugs.isEmpty())
        selectRow(0);
    setUpdatesEnabled(true);
}

int DrugChoiceTable::fullWidth() const
{
    // The width reserves both frame edges, a vertical scroll bar and 2 more pixels, so the last
    // column stays whole when the bar shows.
    int width = verticalScrollBar()->sizeHint().width() + 2 * frameWidth() + 2;
    for (int column = 0; column < columnCount(); ++column)
        width += columnWidth(column);
    return width;
}

std::optional<int> askTemplateGrade(QWidget* parent, const LineFields& line, const QList<InputCodeMatch>& forms)
{
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("GradeChoice"));
    dialog.setWindowTitle(QStringLiteral("选择规格"));
    auto* question = new QLabel(QStringLiteral("药方中的【%1 %2%3】没有规格，药品库中有以下规格，请选择：")
                                    .arg(line.name, line.quantity, line.unit),
        &dialog);
    auto* table = new DrugChoiceTable(&dialog);
    table->setObjectName(QStringLiteral("gradeList"));
    table->showDrugs(forms);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(table, &QTableWidget::cellDoubleClicked, &dialog, &QDialog::accept);
    auto* always = new QCheckBox(QStringLiteral("以后总是用这个规格（首选规格，可在“数据维护”中修改）"), &dialog);
    always->setObjectName(QStringLiteral("alwaysUseGrade"));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(question);
    layout->addWidget(table);
    layout->addWidget(always);
    layout->addWidget(buttons);
    // The dialog is as wide as the wider of the table and the question, plus 24 pixels of margin
    // each; its height is fixed at 320.
    dialog.resize(std::max(table->fullWidth() + 24, question->sizeHint().width() + 24), 320);
    table->setFocus();
    // An OK with no current row, as with empty forms, gives no value, the same as 取消.
    if (dialog.exec() != QDialog::Accepted || table->currentRow() < 0)
        return std::nullopt;
    const int row = table->currentRow();
    // If saving the 首选规格 fails, the error is shown but the chosen row is still returned.
    if (always->isChecked() && row < forms.size())
        runShowingErrors(parent, [&] {
            setClinicSetting(TDM::instance().ADOmain(), kPreferredGradeSetting, forms[row].grade.trimmed());
        });
    return row;
}

bool EditPreferredGrade(QWidget* parent)
{
    QString current;
    // When the current setting cannot be read, the error is shown and the input box never opens.
    if (!runShowingErrors(parent, [&] { current = preferredGrade(TDM::instance().ADOmain()); }))
        return false;
    const std::optional<QString> typed = Messages::inputText(parent, QStringLiteral("首选规格"),
        QStringLiteral("模板中没有规格的药品，药品库中有这个规格时就用它（如“饮片”）；\n空着则每次询问："), current);
    if (!typed)
        return false;
    // The text is trimmed, so a blank entry saves an empty 首选规格, which means ask each time.
    const QString grade = typed->trimmed();
    if (!runShowingErrors(
            parent, [&] { setClinicSetting(TDM::instance().ADOmain(), kPreferredGradeSetting, grade); }))
        return false;
    Messages::show(parent,
        grade.isEmpty() ? QStringLiteral("已清除首选规格：没有规格的药品每次询问。")
                        : QStringLiteral("首选规格已设为“%1”。").arg(grade));
    return true;
}
