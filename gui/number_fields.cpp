#include "gui/number_fields.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>

namespace sarvo {

namespace {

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
    // The refusal's message is open: it takes the focus, which leaves the field once more.
    bool refusing = false;
};

NumberWatch* watchOf(const QLineEdit& field)
{
    return field.findChild<NumberWatch*>(QStringLiteral("numberWatch"), Qt::FindDirectChildrenOnly);
}

} // namespace

void RefuseBoxText(QWidget& box, const QString& message, const QString& resetText, MessageIcon icon,
                   const QString& title)
{
    prompts().message(title, message, icon);
    QLineEdit* edit = qobject_cast<QLineEdit*>(&box);
    if (auto* combo = qobject_cast<QComboBox*>(&box); combo && combo->isEditable()) {
        combo->setEditText(resetText);
        edit = combo->lineEdit();
    } else if (edit) {
        edit->setText(resetText);
    }
    box.setFocus();
    if (edit)
        edit->selectAll();
}

void WatchNumberField(QLineEdit& field, const QString& fieldName, ValueKind kind, std::function<ShownUnits()> units)
{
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
    if (watch->refusing)
        return false;
    const QPointer<NumberWatch> refusal(watch);
    watch->refusing = true;
    RefuseBoxText(field, InvalidValueText(watch->name, text), watch->shown);
    if (refusal)
        refusal->refusing = false;
    return false;
}

QString KeptNumberText(const QLineEdit& field)
{
    const NumberWatch* watch = watchOf(field);
    return !watch || watch->takes(field.text()) ? field.text() : watch->shown;
}

} // namespace sarvo
