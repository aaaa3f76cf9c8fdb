#pragma once

#include <QDialog>

namespace tavk {

class AccountSubjectDialog : public QDialog {
    Q_OBJECT
public:
    explicit AccountSubjectDialog(QWidget *parent = nullptr);
};

}  // namespace tavk
