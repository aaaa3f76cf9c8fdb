/*
 * Opens the screen that belongs to a document number and has it show that document. The number's
 * length decides how many leading characters form the prefix, a fixed table turns the prefix into
 * a screen class, and the screen registry opens or activates that screen. The number travels by
 * two ways: through session fields, set before the screen is opened, and through a direct call on
 * the screen afterwards.
 */
#include "core/shell/document_opener.h"

#include "core/shell/main_window.h"
#include "core/shell/screen_registry.h"
#include "core/services/session.h"

namespace tavk {

DocumentOpener::DocumentOpener(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Bmsrfrm"));
    setWindowTitle(QStringLiteral("单据查询"));
}

QString DocumentOpener::prefixOf(const QString &no)
{
    // Trimmed first, because the length decides: 15 characters starting with K give "K", 12
    // starting with JC give "JC", and 13 give an empty prefix.
    const QString n = no.trimmed();
    if (n.size() == 15)
        return n.left(1);
    if (n.size() == 12)
        return n.left(2);
    return QString();
}

std::optional<DocumentOpener::Route> DocumentOpener::routeOf(const QString &no)
{
    // Prefixes are compared whole, so J and JC do not clash: a 15-character number starting with
    // JC is looked up as J, a 12-character one as JC.
    const QString p = prefixOf(no);
    if (p.isEmpty())
        return std::nullopt;
    // Prefix → screen. X follows the installation's sales-out screen.
    static const QList<Route> routes = {
        {QStringLiteral("K"), QStringLiteral("TPur_DJfrm"), true},
        {QStringLiteral("J"), QStringLiteral("TIn_profrm"), true},
        {QStringLiteral("L"), QStringLiteral("Tinprobackfrm"), true},
        {QStringLiteral("D"), QStringLiteral("TSell_Djfrm"), true},
        {QStringLiteral("X"), QString(), true},
        {QStringLiteral("T"), QStringLiteral("TSellbackfrm"), true},
        {QStringLiteral("G"), QStringLiteral("TWareGLfrm"), true},
        {QStringLiteral("JC"), QStringLiteral("TInWarefrm"), true},
        {QStringLiteral("H"), QStringLiteral("TPurTrunfrm"), true},
        {QStringLiteral("E"), QStringLiteral("TLoanprofrm"), true},
        {QStringLiteral("Y"), QStringLiteral("Tcktlfrm"), true},
        {QStringLiteral("M"), QStringLiteral("TWarebmlyfrm"), true},
        {QStringLiteral("Q"), QStringLiteral("TSellPF_frm"), true},
        {QStringLiteral("V"), QStringLiteral("TYsellpffrm"), true},
        {QStringLiteral("S"), QStringLiteral("Tkfskfrm"), true, 4},
        {QStringLiteral("F"), QStringLiteral("Tkfskfrm"), true, 5},
        {QStringLiteral("4"), QStringLiteral("TKfgzfrm"), true},
        {QStringLiteral("W"), QStringLiteral("TZServicefrm"), false},
    };
    // Taken by value, since the form class may be filled in below and the static table has to keep
    // its empty entry for the next call.
    for (Route r : routes) {
        if (r.prefix != p)
            continue;
        if (r.formClass.isEmpty())
            r.formClass = salesOutScreenClass();
        return r;
    }
    return std::nullopt;
}

bool DocumentOpener::OpenDocument(const QString &no)
{
    Session &s = session();
    const QString number = no.trimmed();
    s.gOpenByNo = 10;
    s.gOpenNo = number;
    const std::optional<Route> route = routeOf(number);
    if (!route)
        return false;
    // Asked before the registry is touched, so a screen in the middle of an edit is not brought up
    // or changed. A route with checkEditState false, as W has, skips the question.
    if (route->checkEditState && s.editState(route->formClass) != 0) {
        MainWindow::ShowSaveFirst();
        return false;
    }
    ScreenOpening opening;
    // S and F share one form class and differ only in this mode, 4 or 5. Routes without a mode
    // leave setBefore unset.
    if (route->settleMode != 0) {
        const int mode = route->settleMode;
        // Captures copies, so the function does not depend on this call's local variables.
        opening.setBefore = [mode, number] {
            session().gSettleMode = mode;
            session().gSettleOpenNo = number;
        };
    }
    ScreenRegistry &reg = screenRegistry();
    const OpenOutcome out = reg.open(route->formClass, opening);
    if (out.result == OpenResult::Created || out.result == OpenResult::Activated) {
        // A child window shows its latest documents when it is created; put
        // only this one in its header list.
        QWidget *w = out.screen ? out.screen : reg.findOpen(route->formClass);
        // The cast gives null for a missing window or a screen without this interface; the call is
        // then skipped and the opening still counts as done.
        if (auto *doc = dynamic_cast<OpenableByNumber *>(w))
            doc->openByNumber(number);
        // The child window has its document: the next screen opened from
        // the menu shows its latest documents again.
        s.gOpenByNo = 0;
        return true;
    }
    // A screen shown modally counts as opened but gets no openByNumber call; the remaining
    // outcomes return false.
    return out.result == OpenResult::ShownModal;
}

}  // namespace tavk

#include "moc_document_opener.cpp"
