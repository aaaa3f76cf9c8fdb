#pragma once

#include <QDialog>

namespace tavk {

class TGSubchangefrm : public QDialog {
    Q_OBJECT
public:
    explicit TGSubchangefrm(QWidget *parent = nullptr);
};

}  // namespace tavk
