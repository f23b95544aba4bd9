#pragma once
// The icon set of the programs, drawn from one small pixel picture: a scalable SVG made of the
// picture's pixels as squares (so it stays crisp at any size), and PNGs at the sizes desktops
// ask for. Multiples of the picture's size are exact enlargements; the other sizes are an
// area-average of an exact enlargement.

#include <QByteArray>
#include <QImage>

namespace icongen {

// The hicolor sizes desktops look for; each gets a PNG.
inline constexpr int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

QByteArray scalableIcon(const QImage& picture);
QImage iconAtSize(const QImage& picture, int size);

} // namespace icongen
