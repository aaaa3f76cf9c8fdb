// What the user is told when the main database can't be opened: what
// failed, the settings in force (never the password), how to change them,
// and the server's own text in the box's details for the administrator.
// And the wait for a server: after a moment a box says which server the
// program is connecting to and lets the user give up.
#pragma once

#include "platform/db.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace tavk {

QString connectFailureText(const DbParams &params, ConnectProblem problem, const QString &localFile);

// Works out the problem with the server and shows the box (the data
// module's main connection settings).
void showConnectFailure(const DbParams &params, const DbError &error);
// The box for a problem already known.
void showConnectFailure(const DbParams &params, ConnectProblem problem, const QString &details);

// Shown while the program waits for the server; 放弃 ends the wait.
class ConnectingDialog : public QDialog {
    Q_OBJECT
public:
    ConnectingDialog(const DbParams &params, QWidget *parent);
    QLabel *textLabel = nullptr;
    QPushButton *giveUpButton = nullptr;
};

enum class ServerWait { Answered, NoAnswer, GaveUp };

// Asks the server of params whether it answers, on a thread of its own, for
// at most params' connect timeout. A server that answers at once shows
// nothing; otherwise ConnectingDialog shows until the answer comes or the
// user gives up.
ServerWait waitForServer(const DbParams &params, QWidget *parent);

}  // namespace tavk
