/*
 * Declares a plain dialog with nothing beyond its constructor.
 */
#pragma once

#include <QDialog>

namespace tavk {

class TBmsrfrm : public QDialog {
    Q_OBJECT
public:
    explicit TBmsrfrm(QWidget *parent = nullptr);
};

}  // namespace tavk
