/*
 * Declares a plain dialog that adds only its constructor.
 */
#pragma once

#include <QDialog>

namespace tavk {

class TGFoundfrm : public QDialog {
    Q_OBJECT
public:
    explicit TGFoundfrm(QWidget *parent = nullptr);
};

}  // namespace tavk
