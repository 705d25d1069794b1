/*
 * Builds and fills the whole-year analysis window. The constructor stacks several parts: a line of
 * three read-only fields, the balance judgement box with its "说明" button, the 干德符 line, two
 * treatment boxes side by side, and two levels of tabs for the 岁运, 司天 and 在泉 texts. It uses the
 * helpers in the anonymous namespace to make fields and pages and to set widths. showAnalysis
 * copies each text of a WholeYearAnalysis into its widget, refits the two leading fields to their
 * new text, and hands the window and m_placed to ShowAnalysisWindow. The button shows the static
 * explanation through Messages.
 */
#include "calculator/ui/UntYear.h"

#include "calculator/core/WholeYearAnalysis.h"
#include "calculator/ui/TamsorLook.h"
#include "platform/widgets/Messages.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Margins inside the pages, small so that the texts keep their room.
constexpr int kPageMargin = 4;

// A one-line field just wide enough to show the text whole: the text, the
// field's inner margins (2 pixels a side besides its text margins) and its frame.
void fitToText(QLineEdit* edit, const QString& text)
{
    constexpr int kInnerMargin = 2;
    QStyleOptionFrame option;
    option.initFrom(edit);
    // The frame width goes into the option only when the field has a frame, so sizeFromContents
    // adds nothing for a frameless field such as Edit4.
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    const QMargins margins = edit->textMargins();
    const QFontMetrics metrics(edit->font());
    const QSize contents(
        metrics.horizontalAdvance(text) + margins.left() + margins.right() + 2 * kInnerMargin + 1, metrics.height());
    // A fixed width keeps the layout from stretching or squeezing the field, so all spare width on
    // the line goes to the field added with stretch 1.
    edit->setFixedWidth(edit->style()->sizeFromContents(QStyle::CT_LineEdit, &option, contents, edit).width());
}

// Every one-line field is read-only: the window shows computed texts and takes no input.
QLineEdit* newField(const QString& name, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    return edit;
}

// A page holding two text boxes, each under its label.
QWidget* twoBoxPage(QWidget* parent, const QString& firstLabel, QPlainTextEdit*& first, const QString& firstName,
    const QString& secondLabel, QPlainTextEdit*& second, const QString& secondName)
{
    auto* page = new QWidget(parent);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(kPageMargin, kPageMargin, kPageMargin, kPageMargin);
    layout->setSpacing(2);
    layout->addWidget(new QLabel(firstLabel, page));
    first = NewAnalysisTextBox(firstName, page);
    // Both boxes get stretch 1, so spare height is split evenly between them while the labels keep
    // their natural height.
    layout->addWidget(first, 1);
    layout->addWidget(new QLabel(secondLabel, page));
    second = NewAnalysisTextBox(secondName, page);
    layout->addWidget(second, 1);
    return page;
}

QWidget* oneBoxPage(QWidget* parent, QPlainTextEdit*& box, const QString& name)
{
    auto* page = new QWidget(parent);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(kPageMargin, kPageMargin, kPageMargin, kPageMargin);
    box = NewAnalysisTextBox(name, page);
    layout->addWidget(box);
    return page;
}

} // namespace

TfrmYear::TfrmYear(QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Window)
{
    setObjectName(QStringLiteral("frmYear"));
    setWindowTitle(QStringLiteral("全年运气分析"));

    // One line: the 同化/异化 wording reading as a label, the name as wide as
    // its text (fitted at each fill) and the judgement in the rest of the line.
    Edit4 = newField(QStringLiteral("Edit4"), this);
    // Without a frame, with a transparent background, bold and unable to take focus, the field
    // reads as a label yet still takes a new text at each fill.
    Edit4->setFrame(false);
    Edit4->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    QFont bold = Edit4->font();
    bold.setBold(true);
    Edit4->setFont(bold);
    Edit4->setFocusPolicy(Qt::NoFocus);
    Edit1 = newField(QStringLiteral("Edit1"), this);
    Edit2 = newField(QStringLiteral("Edit2"), this);
    auto* kindLine = new QHBoxLayout;
    kindLine->addWidget(Edit4);
    kindLine->addWidget(Edit1);
    kindLine->addWidget(Edit2, 1);
    // Sample texts give both fields a width before the first fill; showAnalysis refits them to the
    // real texts.
    fitToText(Edit4, QStringLiteral("运气同化:"));
    fitToText(Edit1, QStringLiteral("太乙天符"));

    auto* Label2 = new QLabel(QStringLiteral("平气判断:(依据《内经讲义》的判断方法)"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Button1 = new QPushButton(QStringLiteral("说明"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    connect(Button1, &QPushButton::clicked, this, &TfrmYear::Button1Click);
    auto* balanceTitle = new QHBoxLayout;
    balanceTitle->addWidget(Label2);
    balanceTitle->addWidget(Button1);
    balanceTitle->addStretch(1);
    Memo1 = NewAnalysisTextBox(QStringLiteral("Memo1"), this);

    Edit3 = newField(QStringLiteral("Edit3"), this);
    auto* ganDeFuLine = new QHBoxLayout;
    ganDeFuLine->addWidget(new QLabel(QStringLiteral("是否干德符:"), this));
    ganDeFuLine->addWidget(Edit3, 1);

    Memo10 = NewAnalysisTextBox(QStringLiteral("Memo10"), this);
    Memo11 = NewAnalysisTextBox(QStringLiteral("Memo11"), this);
    auto* treatments = new QGridLayout;
    treatments->setVerticalSpacing(2);
    treatments->addWidget(new QLabel(QStringLiteral("运气同治:"), this), 0, 0);
    treatments->addWidget(new QLabel(QStringLiteral("运气合治:"), this), 0, 1);
    treatments->addWidget(Memo10, 1, 0);
    treatments->addWidget(Memo11, 1, 1);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // PageControl2 sits on the 岁运 page of PageControl1, inside movementPage, which gives it the
    // same page margins as the other pages.
    PageControl2 = new QTabWidget(PageControl1);
    PageControl2->setObjectName(QStringLiteral("PageControl2"));
    PageControl2->addTab(oneBoxPage(PageControl2, Memo2, QStringLiteral("Memo2")), QStringLiteral("三气之纪"));
    PageControl2->addTab(oneBoxPage(PageControl2, Memo3, QStringLiteral("Memo3")), QStringLiteral("胜"));
    PageControl2->addTab(oneBoxPage(PageControl2, Memo4, QStringLiteral("Memo4")), QStringLiteral("复"));
    PageControl2->addTab(oneBoxPage(PageControl2, Memo5, QStringLiteral("Memo5")), QStringLiteral("郁发"));
    auto* movementPage = new QWidget(PageControl1);
    auto* movementLayout = new QVBoxLayout(movementPage);
    movementLayout->setContentsMargins(kPageMargin, kPageMargin, kPageMargin, kPageMargin);
    movementLayout->addWidget(PageControl2);
    PageControl1->addTab(movementPage, QStringLiteral("岁运"));
    PageControl1->addTab(twoBoxPage(PageControl1, QStringLiteral("淫胜:"), Memo6, QStringLiteral("Memo6"),
                             QStringLiteral("治则:"), Memo7, QStringLiteral("Memo7")),
        QStringLiteral("司天"));
    PageControl1->addTab(twoBoxPage(PageControl1, QStringLiteral("淫胜:"), Memo8, QStringLiteral("Memo8"),
                             QStringLiteral("治则:"), Memo9, QStringLiteral("Memo9")),
        QStringLiteral("在泉"));
    // Both tab controls open on their first page: 岁运 and, inside it, 三气之纪.
    PageControl1->setCurrentIndex(0);
    PageControl2->setCurrentIndex(0);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);
    layout->addLayout(kindLine);
    layout->addLayout(balanceTitle);
    // Stretch factors 2, 2 and 5 share the spare height: with 90 spare pixels, Memo1 and the
    // treatment grid get 20 each and the tabs get 50.
    layout->addWidget(Memo1, 2);
    layout->addLayout(ganDeFuLine);
    layout->addLayout(treatments, 2);
    layout->addWidget(PageControl1, 5);
    resize(707, 501);
}

void TfrmYear::showAnalysis(const WholeYearAnalysis& a)
{
    Edit4->setText(a.kindLabel);
    Edit1->setText(a.kindName);
    Edit2->setText(a.kindJudgement);
    // The wording and the name differ from year to year, so the widths are fitted again after each
    // setText.
    fitToText(Edit4, a.kindLabel);
    fitToText(Edit1, a.kindName);
    // The longest judgements do not fit the rest of the line; the whole text
    // is also the field's tip.
    Edit2->setToolTip(a.kindJudgement);
    Edit3->setToolTip(a.ganDeFuSentence);
    Memo1->setPlainText(a.balanceJudgement);
    Edit3->setText(a.ganDeFuSentence);
    // setText leaves the cursor at the end, so a text longer than its field would show its tail;
    // moving the cursor to 0 shows its start.
    for (QLineEdit* edit : {Edit1, Edit2, Edit3, Edit4})
        edit->setCursorPosition(0);
    Memo10->setPlainText(a.jointTreatment);
    Memo11->setPlainText(a.combinedTreatment);
    Memo2->setPlainText(a.threeKinds);
    Memo3->setPlainText(a.victory);
    Memo4->setPlainText(a.revenge);
    Memo5->setPlainText(a.outburst);
    Memo6->setPlainText(a.sitianExcess);
    Memo7->setPlainText(a.sitianRule);
    Memo8->setPlainText(a.zaiquanExcess);
    Memo9->setPlainText(a.zaiquanRule);
    ShowAnalysisWindow(this, m_placed);
}

QString TfrmYear::BalanceMethodExplanation()
{
    return QStringLiteral("不同的书关于平气判断是不太相同的,\n\r"
                          "本程序采用的是<内经讲义>的平气判断方法,\n\r"
                          "即\"运太过被抑制或运不及得资助,抑制或资助是指司天之气或地支四方正气的生克关系而言\"\n\r"
                          "所以可能在平气判断时与其它书有出入.");
}

void TfrmYear::Button1Click()
{
    // The message is shown with this window as its parent.
    Messages::show(this, BalanceMethodExplanation());
}
