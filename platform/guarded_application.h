// The application object of the program and its tests: the last handler
// for every user action. An error that no screen caught (a lost database
// connection in a button's handler, say) is shown in a box and the program
// goes on, instead of ending it.
#pragma once

#include <QApplication>
#include <exception>

namespace tavk {

class GuardedApplication : public QApplication {
public:
    GuardedApplication(int &argc, char **argv) : QApplication(argc, argv) {}
    bool notify(QObject *receiver, QEvent *event) override;

    // Shows what went wrong: the error's message without SQL, the server's
    // own text of a connection error in the details.
    static void reportUncaught(const std::exception &e);
};

// A lost or unreachable database server (DbError of a connection kind).
bool isConnectionFault(const std::exception &e);

// The error box of a failed action: lead + the error's message, the
// server's own text in the details. One fault, one box: once an action
// has told the user the server is gone, its later steps that fail the same
// way show nothing more (the action ends when the event loop is reached
// again).
void showFailure(const QString &lead, const std::exception &e);
// Ends the current action for showFailure now (the event loop does it when
// it is reached again; tests that drive actions directly call it between
// them).
void actionOver();

}  // namespace tavk
