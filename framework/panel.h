#pragma once
// A panel: a raised one-pixel bevel, its caption centred underneath its children, and the area
// inside the bevel for aligned children.

#include "framework/controls.h"

namespace framework {

class TPanel : public TWinControl {
    Q_OBJECT

public:
    static constexpr int kBevelWidth = 1;

    explicit TPanel(QWidget* parent);

protected:
    QRect AlignmentRect() const override;
    void paintEvent(QPaintEvent* event) override;
};

} // namespace framework
