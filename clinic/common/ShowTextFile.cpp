/*
 * Reads a help text file and shows it in a modal dialog with a prompt, an editable box and two
 * buttons. The constructor lays the widgets out by hand in dialog units of the dialog's font, each
 * placed below the one before, so the order of the geometry calls matters. limitTyping trims
 * typing beyond the limit, and ShowTextFile reads the file before any dialog exists.
 */
#include "clinic/common/ShowTextFile.h"

#include "clinic/common/Skins.h"
#include "platform/text/TextCodec.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <cmath>
#include <stdexcept>

namespace {

// Dialog units of a font: the average width of the 52 Latin letters and the
// character height.
struct DialogUnits
{
    double charWidth;
    double charHeight;
    // Converts dialog units to pixels: with an average letter width of 7 px, across(300) =
    // round(300·7/4) = 525.
    int across(double x) const { return int(std::lround(x * charWidth / 4.0)); }
    int down(double y) const { return int(std::lround(y * charHeight / 8.0)); }
};

DialogUnits unitsOf(const QFont& font)
{
    const QFontMetrics metrics(font);
    const int letters
        = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return DialogUnits{letters / 52.0, double(metrics.height())};
}

QFont songFont(int pointSize)
{
    QFont font;
    font.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("Noto Serif CJK SC"),
        QStringLiteral("Noto Sans CJK SC")});
    font.setPointSize(pointSize);
    return font;
}

} // namespace

TextFileDialog::TextFileDialog(
    const QString& caption, const QString& prompt, const QString& text, int maxLength, QWidget* parent)
    : QDialog(parent)
    , m_prompt(new QLabel(prompt, this))
    , m_text(new QPlainTextEdit(this))
    , m_ok(new QPushButton(QStringLiteral("确定"), this))
    , m_cancel(new QPushButton(QStringLiteral("取消"), this))
    , m_maxLength(maxLength)
{
    setObjectName(QStringLiteral("TextFileDialog"));
    setWindowTitle(caption);
    m_prompt->setObjectName(QStringLiteral("promptLabel"));
    m_text->setObjectName(QStringLiteral("textBox"));
    m_ok->setObjectName(QStringLiteral("okButton"));
    m_cancel->setObjectName(QStringLiteral("cancelButton"));

    const DialogUnits units = unitsOf(font());
    const int clientWidth = units.across(300);
    const int buttonHeight = units.down(14);

    m_prompt->setFont(songFont(10));
    m_prompt->setWordWrap(true);
    // The prompt wraps at no more than 164 units; its height is then asked for that width, so
    // every wrapped line fits.
    const int labelWidth = qMin(m_prompt->sizeHint().width(), units.across(164));
    m_prompt->setGeometry(units.across(8), units.down(8), labelWidth, m_prompt->heightForWidth(labelWidth));

    // The box starts 5 px below the prompt (bottom() is inclusive, hence +1), is 40 px narrower
    // than the client area and ten button heights tall.
    m_text->setGeometry(m_prompt->x(), m_prompt->geometry().bottom() + 1 + 5, clientWidth - 40, 10 * buttonHeight);
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_text->setPlainText(text);
    connect(m_text->document(), &QTextDocument::contentsChange, this, &TextFileDialog::limitTyping);

    const int buttonWidth = units.across(50);
    const int buttonsTop = m_text->geometry().bottom() + 1 + 15;
    // Centres both buttons and their 10 px gap: with clientWidth 525 and buttonWidth 88, firstLeft
    // = (525 − 186) / 2 = 169.
    const int firstLeft = (clientWidth - (2 * buttonWidth + 10)) / 2;
    m_ok->setGeometry(firstLeft, buttonsTop, buttonWidth, buttonHeight);
    m_cancel->setGeometry(firstLeft + buttonWidth + 10, buttonsTop, buttonWidth, buttonHeight);
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    setFixedSize(clientWidth, m_ok->geometry().bottom() + 1 + 13);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// Typing stops at the limit; text already longer (a long file) stays whole.
void TextFileDialog::limitTyping(int position, int removed, int added)
{
    if (m_limiting || added <= removed)
        return;
    // characterCount includes the document's final paragraph separator, hence the −1.
    const int length = m_text->document()->characterCount() - 1;
    const int excess = length - m_maxLength;
    if (excess <= 0)
        return;
    // Removes only the excess from the end of what was just inserted, never older text: with a
    // limit of 10, a length of 12 and 5 added, the last 2 inserted characters go.
    const int cut = qMin(excess, added - removed);
    // The flag keeps the removal's own contentsChange from re-entering this method.
    m_limiting = true;
    QTextCursor cursor(m_text->document());
    cursor.setPosition(position + added - cut);
    cursor.setPosition(position + added, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    m_limiting = false;
}

bool ShowTextFile(const QString& caption, const QString& prompt, const QString& fileName, int maxLength)
{
    QString text;
    QString error;
    // Throws with the reader's error text before any dialog is made.
    if (!readTextFile(fileName, &text, &error))
        throw std::runtime_error(error.toStdString());
    TextFileDialog dialog(caption, prompt, text, maxLength, QApplication::activeWindow());
    ApplySkin(&dialog);
    return dialog.exec() == QDialog::Accepted;
}
