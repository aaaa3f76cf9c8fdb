/*
 * Declares a Qt dialog whose one declared entry point is its constructor.
 */
#pragma once

#include <QDialog>

namespace tavk {

class ServiceProfitDialog : public QDialog {
    Q_OBJECT
public:
    explicit ServiceProfitDialog(QWidget *parent = nullptr);
};

}  // namespace tavk
