// The setup guide TQTJGFRM ("企业如何做好自己的电子化管理"): numbered steps
// in groups that tell a new shop in which order to set the system up. A step
// in black runs the main menu's entry it names (rights check included), a
// step in blue opens its help page, the others are plain text. A step whose
// starting data the shop has already entered carries a tick.
#pragma once

#include "core/services/setup_progress.h"

#include <QWidget>
#include <vector>

class QLabel;
class QPushButton;

namespace tavk {

struct MenuEntry;

enum class GuideDoes {
    Text,            // plain text
    Menu,            // the main menu entry of this caption
    Help,            // the help page
    PieceSalesOut,   // right 18, then the piece-entry sales-out bill
    SalesOut,        // right 18, then the sales-out bill as the menu opens it
    IncomeSubjects,  // the settings screen on its income subjects
};

struct GuideStep {
    const char *text;
    GuideDoes does = GuideDoes::Text;
    const char *target = nullptr;  // menu caption or help page
    SetupData data = SetupData::None;
};

struct GuideGroup {
    const char *title;  // null: the opening steps
    std::vector<GuideStep> steps;
};

const std::vector<GuideGroup> &setupGuideGroups();
// The main menu entry (or tool-bar button) a menu step runs, by its caption.
const MenuEntry *setupGuideEntry(const GuideStep &step);

class SetupGuideScreen : public QWidget {
    Q_OBJECT
    Q_CLASSINFO("formName", "TQTJGFRM")
public:
    explicit SetupGuideScreen(QWidget *parent = nullptr);

    // Runs what the step does.
    void stepClick(const GuideStep &step);
    // The ticks again from the database.
    void refreshTicks();
    // The button of a step by its text (tests).
    QPushButton *stepButton(const QString &text) const;
    // The step carries its tick.
    bool stepTicked(const QString &text) const;

    QPushButton *di1 = nullptr;

protected:
    void showEvent(QShowEvent *e) override;

private:
    struct Row {
        const GuideStep *step;
        QPushButton *button;
        QLabel *tick;
    };
    std::vector<Row> m_rows;
    bool m_shown = false;
};

void registerSetupGuide();

}  // namespace tavk
