/*
 * Declares a dialog that carries its form name, TGSubchangefrm, as class info.
 */
#pragma once

#include <QDialog>

namespace tavk {

class AccountSubjectDialog : public QDialog {
    Q_OBJECT
    Q_CLASSINFO("formName", "TGSubchangefrm")
public:
    explicit AccountSubjectDialog(QWidget *parent = nullptr);
};

}  // namespace tavk
