/*
 * Declares a plain dialog with a form name for lookup.
 */
#pragma once

#include <QDialog>

namespace tavk {

class TGSubchangefrm : public QDialog {
    Q_OBJECT
    Q_CLASSINFO("formName", "TGSubchangefrm")
public:
    explicit TGSubchangefrm(QWidget *parent = nullptr);
};

}  // namespace tavk
