/*
 * Applies two keyboard rules to a window. ReadOnlyFocus watches each box whose read-only state
 * readOnlyState can tell, and swaps its focus policy between ClickFocus and the policy it was made
 * with. Two window-scoped shortcuts step the focused tab widget through switchTabPage.
 * useKeyboardConventions visits only the children that exist when it runs, so it must be called
 * after the window's widgets are made. The policy a box was made with is kept in a dynamic
 * property, and only the first call stores it.
 */
#include "platform/widgets/KeyboardConventions.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTabWidget>
#include <QTextEdit>
#include <QVariant>
#include <optional>

namespace {

// The read-only state of the boxes that know one; nullopt for other widgets.
std::optional<bool> readOnlyState(const QWidget* widget)
{
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget))
        return edit->isReadOnly();
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(widget))
        return spin->isReadOnly();
    if (const auto* text = qobject_cast<const QPlainTextEdit*>(widget))
        return text->isReadOnly();
    if (const auto* text = qobject_cast<const QTextEdit*>(widget))
        return text->isReadOnly();
    // nullopt tells callers the widget has no read-only state, so it is neither followed nor
    // changed.
    return std::nullopt;
}

// Keeps read-only boxes out of the Tab chain as their state changes.
class ReadOnlyFocus : public QObject
{
public:
    explicit ReadOnlyFocus(QObject* parent)
        : QObject(parent)
    { }

    void follow(QWidget* box)
    {
        // A spin box's own line edit follows the spin box.
        if (qobject_cast<QAbstractSpinBox*>(box->parentWidget()))
            return;
        // The policy the box was made with is its policy while writable.
        if (!box->property(kWritablePolicy).isValid())
            box->setProperty(kWritablePolicy, int(box->focusPolicy()));
        // The filter catches each later ReadOnlyChange, and apply sets the policy for the current
        // state at once.
        box->installEventFilter(this);
        apply(box);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ReadOnlyChange)
            apply(static_cast<QWidget*>(watched));
        // The base call returns false, so every event still reaches the box; the filter only
        // observes.
        return QObject::eventFilter(watched, event);
    }

private:
    // The focus policy a box has while writable: the one it was made with.
    static Qt::FocusPolicy writablePolicy(QWidget* box)
    {
        const QVariant kept = box->property(kWritablePolicy);
        // StrongFocus is only a fallback, because follow stores the property before its first
        // apply.
        return kept.isValid() ? Qt::FocusPolicy(kept.toInt()) : Qt::StrongFocus;
    }

    static void apply(QWidget* box)
    {
        const std::optional<bool> readOnly = readOnlyState(box);
        // Widgets without a read-only state and boxes set to NoFocus are left alone, so a box kept
        // out of focus never gains it.
        if (!readOnly || box->focusPolicy() == Qt::NoFocus)
            return;
        // ClickFocus keeps a read-only box out of the Tab chain but lets a click focus it so its
        // text can be selected.
        box->setFocusPolicy(*readOnly ? Qt::ClickFocus : writablePolicy(box));
    }

    static constexpr const char* kWritablePolicy = "writableFocusPolicy";
};

// Looks for the nearest tab widget enclosing the focused widget, stopping once window itself has
// been checked; otherwise returns window's first descendant tab widget, which may be null.
QTabWidget* tabWidgetFor(QWidget* window)
{
    for (QWidget* w = QApplication::focusWidget(); w && w != window->parentWidget(); w = w->parentWidget()) {
        if (auto* tabs = qobject_cast<QTabWidget*>(w))
            return tabs;
        if (w == window)
            break;
    }
    return window->findChild<QTabWidget*>();
}

} // namespace

bool switchTabPage(QWidget* window, int step)
{
    QTabWidget* tabs = tabWidgetFor(window);
    // With fewer than two pages there is nothing to switch to.
    if (!tabs || tabs->count() < 2)
        return false;
    const int count = tabs->count();
    // i runs over the count - 1 other pages in step's direction, so each is tried once and the
    // current page never is; the result is false when all are hidden or disabled.
    for (int i = 1; i < count; ++i) {
        // The double modulo keeps the index non-negative for step -1: with count 4 and current 0,
        // (0 - 1) % 4 is -1 in C++, and (-1 + 4) % 4 gives 3.
        const int index = ((tabs->currentIndex() + step * i) % count + count) % count;
        if (tabs->isTabVisible(index) && tabs->isTabEnabled(index)) {
            tabs->setCurrentIndex(index);
            return true;
        }
    }
    return false;
}

void useKeyboardConventions(QWidget* window)
{
    // The filter is parented to window, so it lives as long as window does.
    auto* readOnlyFocus = new ReadOnlyFocus(window);
    // Only children that exist now are followed; a box made later keeps its own policy.
    for (QWidget* box : window->findChildren<QWidget*>())
        if (readOnlyState(box))
            readOnlyFocus->follow(box);
    // Shortcuts are made only when window already holds a tab widget.
    if (window->findChild<QTabWidget*>()) {
        auto* next = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageDown), window);
        auto* previous = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageUp), window);
        // WidgetWithChildrenShortcut makes the keys act only while the focus is inside window, so
        // sibling windows do not compete.
        for (QShortcut* shortcut : {next, previous})
            shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        // Using window as the connection's context ends the connection when window is destroyed.
        QObject::connect(next, &QShortcut::activated, window, [window] { switchTabPage(window, 1); });
        QObject::connect(previous, &QShortcut::activated, window, [window] { switchTabPage(window, -1); });
    }
}

void addButtonShortcut(QAbstractButton* button, const QKeySequence& key, QWidget* window)
{
    auto* shortcut = new QShortcut(key, window);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    // The button is the context, so the connection ends with the button; the check keeps the key
    // from clicking a hidden or disabled button.
    QObject::connect(shortcut, &QShortcut::activated, button, [button] {
        if (button->isVisible() && button->isEnabled())
            button->click();
    });
    // NativeText gives the platform's spelling of the key. The line goes below any existing
    // tooltip, so two calls for one button list both keys.
    const QString keyText = QStringLiteral("快捷键：") + key.toString(QKeySequence::NativeText);
    button->setToolTip(button->toolTip().isEmpty() ? keyText : button->toolTip() + QLatin1Char('\n') + keyText);
}
