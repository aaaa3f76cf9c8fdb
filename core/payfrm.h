/*
 * Declares a plain dialog that adds only its constructor.
 */
#pragma once

#include <QDialog>

namespace tavk {

class TPayfrm : public QDialog {
    Q_OBJECT
public:
    explicit TPayfrm(QWidget *parent = nullptr);
};

}  // namespace tavk
