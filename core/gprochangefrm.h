/*
 * Declares a plain dialog with a form name for lookup.
 */
#pragma once

#include <QDialog>

namespace tavk {

class TGProchangefrm : public QDialog {
    Q_OBJECT
    Q_CLASSINFO("formName", "TGProchangefrm")
public:
    explicit TGProchangefrm(QWidget *parent = nullptr);
};

}  // namespace tavk
