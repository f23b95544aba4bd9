/*
 * Draws one small pixel picture as vector and as bitmap icons. For the SVG, the picture is cut
 * into rectangles of one colour, and each becomes a rect element measured in picture pixels, which
 * the viewBox stretches to the drawn size. For a bitmap, the requested size decides between plain
 * pixel repetition and enlarging followed by averaging.
 */
#include "tools/icongen/icon_set.h"

#include <QColor>
#include <QString>
#include <vector>

namespace icongen {
namespace {

struct Block {
    int x, y, width, height;
    QRgb color;
};

// Runs of one colour on each row, joined with the identical run of the row above: a few
// hundred rectangles for a 32 by 32 picture instead of a thousand squares.
std::vector<Block> blocks(const QImage& picture) {
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    std::vector<Block> done;
    std::vector<Block> open; // blocks that reach the row above
    for (int y = 0; y < image.height(); ++y) {
        std::vector<Block> row;
        for (int x = 0; x < image.width();) {
            const QRgb color = image.pixel(x, y);
            int end = x + 1;
            while (end < image.width() && image.pixel(end, y) == color)
                ++end;
            // Fully transparent runs are dropped: with no rect there, the SVG shows nothing.
            if (qAlpha(color) != 0) row.push_back({x, y, end - x, 1, color});
            x = end;
        }
        std::vector<Block> next;
        for (Block run : row) {
            for (auto it = open.begin(); it != open.end(); ++it)
                if (it->x == run.x && it->width == run.width && it->color == run.color) {
                    // The run takes over the block's top: a block at y 1 with height 2, met by the
                    // same run on row 3, becomes y 1 with height 3. Erasing it from open keeps it
                    // from also being stored as finished.
                    run.y = it->y;
                    run.height = it->height + 1;
                    open.erase(it);
                    break;
                }
            next.push_back(run);
        }
        // What is left in open found no match on this row, so it can grow no further.
        done.insert(done.end(), open.begin(), open.end());
        open = std::move(next);
    }
    // Blocks that touch the bottom row are still open here.
    done.insert(done.end(), open.begin(), open.end());
    return done;
}

} // namespace

QByteArray scalableIcon(const QImage& picture) {
    QString svg =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" "
                       "viewBox=\"0 0 %1 %2\" shape-rendering=\"crispEdges\">\n")
            .arg(picture.width())
            .arg(picture.height());
    for (const Block& block : blocks(picture)) {
        const QColor color = QColor::fromRgba(block.color);
        svg += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"%5\"")
                   .arg(block.x)
                   .arg(block.y)
                   .arg(block.width)
                   .arg(block.height)
                   .arg(color.name(QColor::HexRgb));
        // The #rrggbb name carries no alpha, so partial transparency needs its own attribute.
        if (color.alpha() != 255)
            svg += QStringLiteral(" fill-opacity=\"%1\"").arg(color.alphaF(), 0, 'g', 3);
        svg += QStringLiteral("/>\n");
    }
    svg += QStringLiteral("</svg>\n");
    return svg.toUtf8();
}

QImage iconAtSize(const QImage& picture, int size) {
    // Premultiplied colours let the average weigh each pixel by its alpha, so the hidden colour of
    // transparent pixels does not tint the edges.
    const QImage source = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int side = std::max(source.width(), source.height());
    if (side <= 0) return {};
    if (size % side == 0)
        return source.scaled(size, size, Qt::KeepAspectRatio, Qt::FastTransformation);
    // An exact enlargement past the size first, so the average takes whole picture pixels.
    const int factor = (size + side - 1) / side * 4;
    // With side 32 and size 48 the factor is 2 * 4 = 8: up to 256 pixels, then averaged down to
    // 48.
    return source.scaled(side * factor, side * factor, Qt::KeepAspectRatio, Qt::FastTransformation)
        .scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

} // namespace icongen
