// The document opener: a document number's prefix names its screen; the
// opener refuses while that screen is editing, brings it up and shows only
// that document.
#pragma once

#include <QDialog>
#include <QString>
#include <optional>

namespace tavk {

// A screen that can show one document given its number (document screens
// and the repair-job screen).
class OpenableByNumber {
public:
    virtual ~OpenableByNumber() = default;
    virtual void openByNumber(const QString &no) = 0;
};

class DocumentOpener : public QDialog {
    Q_OBJECT
    Q_CLASSINFO("formName", "TBmsrfrm")
public:
    explicit DocumentOpener(QWidget *parent = nullptr);

    // How a prefix opens.
    struct Route {
        QString prefix;
        QString formClass;     // the screen
        bool checkEditState;   // refused while that screen edits
        int settleMode = 0;    // S and F: the receipts and payments mode
    };
    // The prefix of a number: the first character of a 15-character number,
    // the first two of a 12-character one; "" otherwise.
    static QString prefixOf(const QString &no);
    // The route of a number, if its prefix opens anything.
    static std::optional<Route> routeOf(const QString &no);

    // Opens the document. Returns false when nothing was opened.
    static bool OpenDocument(const QString &no);
};

}  // namespace tavk
