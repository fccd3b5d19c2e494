/*
 * Applies one change to the editors of a whole form. forEachOwnWidget walks the widget tree and
 * decides what belongs to the form; forEachText narrows that walk to line edits and editable combo
 * boxes and passes their text through a function, which is how trimming and clearing share one
 * path. SetFormReadOnly uses the walk directly and finds its widgets by property instead of by
 * class.
 */
#include "shared/FormUtils.h"

#include "shared/StrUtils.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMetaProperty>
#include <QWidget>

#include <functional>

namespace {

// Visits the form's own widgets, each before its children.
void forEachOwnWidget(QWidget *form, const std::function<void(QWidget *)> &visit)
{
    if (!form)
        return;
    for (QObject *child : form->children()) {
        auto *w = qobject_cast<QWidget *>(child);
        // Skipping a widget here skips its whole subtree too, since the recursion below is not
        // reached.
        if (!w || w->isWindow() || w->property(FramePropertyName).toBool())
            continue;
        visit(w);
        forEachOwnWidget(w, visit);
    }
}

// The line edit inside a spin box or combo box is part of that widget, not an editor of
// its own.
bool isInnerEdit(const QWidget *w)
{
    const QWidget *parent = w->parentWidget();
    return qobject_cast<const QAbstractSpinBox *>(parent) ||
           qobject_cast<const QComboBox *>(parent);
}

void forEachText(QWidget *form, const std::function<QString(const QString &)> &change)
{
    forEachOwnWidget(form, [&](QWidget *w) {
        if (auto *edit = qobject_cast<QLineEdit *>(w)) {
            if (isInnerEdit(edit))
                return;
            // Text is written back only when it differs, because setText also moves the cursor and
            // drops the undo history.
            const QString text = change(edit->text());
            if (text != edit->text())
                edit->setText(text);
        } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
            if (!combo->isEditable())
                return;
            const QString text = change(combo->currentText());
            if (text != combo->currentText())
                combo->setEditText(text);
        }
    });
}

} // namespace

void TrimFormTexts(QWidget *form)
{
    forEachText(form, [](const QString &text) { return TrimBlanks(text); });
}

void ClearFormTexts(QWidget *form)
{
    forEachText(form, [](const QString &) { return QString(); });
}

void SetFormReadOnly(QWidget *form)
{
    // QComboBox has no readOnly property and its inner edit is passed over, so this leaves combo
    // boxes as they are. The edit inside a spin box is not excluded.
    forEachOwnWidget(form, [](QWidget *w) {
        if (qobject_cast<QLineEdit *>(w) && qobject_cast<QComboBox *>(w->parentWidget()))
            return;
        const QMetaObject *meta = w->metaObject();
        const int index = meta->indexOfProperty("readOnly");
        if (index < 0)
            return;
        const QMetaProperty property = meta->property(index);
        if (property.isWritable() && property.typeId() == QMetaType::Bool)
            property.write(w, true);
    });
}
