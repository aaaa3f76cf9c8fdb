/*
 * Declares a plain dialog that adds only a constructor to QDialog.
 */
#pragma once

#include <QDialog>

namespace tavk {

class ServiceProfitDialog : public QDialog {
    Q_OBJECT
    Q_CLASSINFO("formName", "TGProchangefrm")
public:
    explicit ServiceProfitDialog(QWidget *parent = nullptr);
};

}  // namespace tavk
