#include "gui/number_fields.h"

#include "gui/form_utilities.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

#include <optional>

namespace sarvo {

namespace {

constexpr char kTellingProperty[] = "boxTellingPending";
// How often a note waiting for the route's own command or mouse button looks again.
constexpr int kWaitStepMs = 20;

QLineEdit* textFieldOf(QWidget& box)
{
    if (auto* combo = qobject_cast<QComboBox*>(&box); combo && combo->isEditable())
        return combo->lineEdit();
    return qobject_cast<QLineEdit*>(&box);
}

// The notes about one box on their way to the user; it lives beside the box, so that a box that
// goes meanwhile while its window stays (a panel closed in the main window) is still told of.
class BoxTelling : public QObject {
public:
    BoxTelling(QWidget& box, const QList<BoxNote>& notes, const QString& title)
        : QObject(qApp), box_(&box), window_(box.window()), notes_(notes), title_(title)
    {
        box.setProperty(kTellingProperty, true);
        // A queued call runs once the event being handled now has been handled in full.
        QMetaObject::invokeMethod(this, &BoxTelling::tell, Qt::QueuedConnection);
    }

private:
    // The route out of the box is not done yet: a click still held, the box's window busy with a
    // command the route started (a fit under its progress window), or that command's modal window
    // (a shortcut's file dialog) in front of it.
    bool routeRunning() const
    {
        if (QGuiApplication::mouseButtons() != Qt::NoButton || (window_ && !window_->isEnabled()))
            return true;
        QWidget* modal = QApplication::activeModalWidget();
        return modal && !(window_ && (modal == window_ || modal->isAncestorOf(window_)));
    }

    void tell()
    {
        // A window gone with its box took the refused text along: there is nothing left to tell.
        if (!box_ && !window_) {
            deleteLater();
            return;
        }
        if (routeRunning()) {
            QTimer::singleShot(kWaitStepMs, this, &BoxTelling::tell);
            return;
        }
        // A menu opened by the route closes unused: its command never runs behind the message.
        for (QWidget* popup = QApplication::activePopupWidget(); popup; popup = QApplication::activePopupWidget()) {
            if (!popup->close())
                break;
        }
        {
            std::optional<RaisedBy> raised;
            if (window_ && window_->isVisible())
                raised.emplace(*window_);
            for (const BoxNote& note : notes_)
                prompts().message(title_, note.text, note.icon);
        }
        if (box_) {
            box_->setProperty(kTellingProperty, QVariant());
            if (box_->isVisible() && box_->isEnabled()) {
                box_->activateWindow();
                box_->setFocus(Qt::OtherFocusReason);
                if (QLineEdit* edit = textFieldOf(*box_))
                    edit->selectAll();
            }
        }
        deleteLater();
    }

    QPointer<QWidget> box_;
    QPointer<QWidget> window_;
    const QList<BoxNote> notes_;
    const QString title_;
};

// What a watched field knows of itself: a child of the field, so it lives as long as the field.
class NumberWatch : public QObject {
public:
    NumberWatch(QLineEdit& field, const QString& name, ValueKind kind, std::function<ShownUnits()> units)
        : QObject(&field)
        , name(name)
        , kind(kind)
        , units(std::move(units))
        , shown(field.text())
    {
        setObjectName(QStringLiteral("numberWatch"));
    }

    bool takes(const QString& text) const
    {
        return text == shown || ValueOfText(kind, text, units ? units() : ShownUnits{}).has_value();
    }

    const QString name;
    const ValueKind kind;
    const std::function<ShownUnits()> units;
    QString shown;
};

NumberWatch* watchOf(const QLineEdit& field)
{
    return field.findChild<NumberWatch*>(QStringLiteral("numberWatch"), Qt::FindDirectChildrenOnly);
}

// A watched field with a text it refuses keeps the keyboard from a shortcut (a menu's access key
// included): the text is refused and the command behind the shortcut never runs, whichever it is,
// nor does a menu open over the message.
class ShortcutGuard : public QObject {
public:
    explicit ShortcutGuard(QObject* application) : QObject(application)
    {
        setObjectName(QStringLiteral("numberFieldShortcutGuard"));
        application->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::Shortcut)
            return false;
        auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        NumberWatch* watch = field ? watchOf(*field) : nullptr;
        return watch && !watch->takes(field->text()) && !NumberKept(*field);
    }
};

void GuardShortcuts()
{
    if (qApp && !qApp->findChild<ShortcutGuard*>(QStringLiteral("numberFieldShortcutGuard"), Qt::FindDirectChildrenOnly))
        new ShortcutGuard(qApp);
}

} // namespace

void TellAboutBox(QWidget& box, const QList<BoxNote>& notes, const QString& title)
{
    if (notes.isEmpty() || box.property(kTellingProperty).toBool())
        return;
    new BoxTelling(box, notes, title);
}

void RefuseBoxText(QWidget& box, const QString& message, const QString& resetText, MessageIcon icon,
                   const QString& title)
{
    if (auto* combo = qobject_cast<QComboBox*>(&box); combo && combo->isEditable())
        combo->setEditText(resetText);
    else if (auto* edit = qobject_cast<QLineEdit*>(&box))
        edit->setText(resetText);
    TellAboutBox(box, {{message, icon}}, title);
}

void WatchNumberField(QLineEdit& field, const QString& fieldName, ValueKind kind, std::function<ShownUnits()> units)
{
    GuardShortcuts();
    auto* watch = new NumberWatch(field, fieldName, kind, std::move(units));
    // Texts the program puts in (setText leaves the field unmodified); typing is taken by NumberKept.
    QObject::connect(&field, &QLineEdit::textChanged, watch, [&field, watch](const QString& text) {
        if (!field.isModified())
            watch->shown = text;
    });
}

bool NumberKept(QLineEdit& field)
{
    NumberWatch* watch = watchOf(field);
    const QString text = field.text();
    if (!watch)
        return IsNumericText(text);
    if (watch->takes(text)) {
        watch->shown = text;
        return true;
    }
    RefuseBoxText(field, InvalidValueText(watch->name, text), watch->shown);
    return false;
}

QString KeptNumberText(const QLineEdit& field)
{
    const NumberWatch* watch = watchOf(field);
    return !watch || watch->takes(field.text()) ? field.text() : watch->shown;
}

} // namespace sarvo
