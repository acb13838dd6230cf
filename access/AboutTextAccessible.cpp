// The About window's texts: read-only static text, each the window's label.
#include "AboutTextAccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>

namespace divavadi {

namespace {

// Lets assistive technology read one QLabel: it starts from what Qt's widget interface answers and
// adds the label's text as a fallback name, the read-only state and a Label relation to the
// window.
class AboutTextAccessible : public QAccessibleWidget {
public:
    explicit AboutTextAccessible(QLabel* label) : QAccessibleWidget(label, QAccessible::StaticText) { }

    QString text(QAccessible::Text t) const override
    {
        // A name set on the widget wins. The cast below holds because the constructor takes only a
        // QLabel.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) {
            return static_cast<QLabel*>(widget())->text();
        }
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = true;
        return state;
    }
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
        QAccessible::Relation match) const override
    {
        auto related = QAccessibleWidget::relations(match);
        // `match` is a mask, so callers asking for other relations get Qt's list unchanged.
        if ((match & QAccessible::Label) != 0) {
            related.append({QAccessible::queryAccessibleInterface(widget()->window()), QAccessible::Label});
        }
        return related;
    }
};

}  // namespace

QAccessibleInterface* makeAboutTextAccessible(QLabel* label) { return new AboutTextAccessible(label); }

}  // namespace divavadi
