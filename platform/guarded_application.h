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

}  // namespace tavk
