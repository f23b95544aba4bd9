// icongen: draws the programs' icon set from one small picture (a build tool).
//
//     icongen --name NAME PICTURE.xpm OUTDIR
//
// Writes OUTDIR/scalable/apps/NAME.svg and OUTDIR/<N>x<N>/apps/NAME.png for each hicolor size,
// the layout of an icon theme folder. Exit status: 0 done, 1 when the picture cannot be read or
// an icon not written, 2 for bad usage.

#include "tools/common/command_line.h"
#include "tools/common/input_file.h"
#include "tools/common/output_file.h"
#include "tools/icongen/icon_set.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <span>

namespace {

// A desktop icon's source picture is a few kilobytes.
constexpr std::size_t kMaximumPictureSize = std::size_t(4) << 20;
// A limit of its own, because a compressed file of few bytes can decode to a very large picture. A
// side of exactly 1024 still passes.
constexpr int kMaximumPictureSide = 1024;

// A view, not a copy: it is valid only while the array lives and stays unchanged. The write step
// below uses it within a single call, during which its array stays alive.
std::span<const std::uint8_t> bytesOf(const QByteArray& data) {
    return {reinterpret_cast<const std::uint8_t*>(data.constData()), std::size_t(data.size())};
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    tools::CommandLine command(QStringLiteral("icongen"),
                               QStringLiteral("Draws an icon set (SVG and PNGs in the hicolor "
                                              "layout) from one small picture (a build tool)."));
    command.addOption({QStringLiteral("name")},
                      QStringLiteral("The icon's name, the file name of every icon."),
                      QStringLiteral("NAME"));
    command.addArgument(QStringLiteral("PICTURE"),
                        QStringLiteral("The picture (XPM or PNG); - reads standard input."));
    command.addArgument(QStringLiteral("OUTDIR"), QStringLiteral("The icon theme folder to fill."));
    // A value from parse is the exit status to end with at once; without one the program goes on.
    if (auto exit = command.parse(application.arguments())) return *exit;
    const QString name = command.value(QStringLiteral("name"));
    // The name becomes the last part of every icon's path. A slash would move the file into
    // another folder, and an empty name would leave only the extension.
    if (name.isEmpty() || name.contains(QLatin1Char('/')))
        return command.usageError(QStringLiteral("--name needs a file name"));
    if (command.arguments().size() != 2)
        return command.usageError(QStringLiteral("expected PICTURE OUTDIR"));

    const std::string path = QFile::encodeName(command.arguments()[0]).toStdString();
    const tools::InputFile input = tools::readInputFile(path, kMaximumPictureSize);
    if (!input.ok()) return command.fail(input.error);
    QImage picture;
    // No format is passed, so Qt tells XPM from PNG by the content. The sides are looked at only
    // after decoding has succeeded.
    if (!picture.loadFromData(input.bytes.data(), qsizetype(input.bytes.size())) ||
        picture.width() > kMaximumPictureSide || picture.height() > kMaximumPictureSide)
        return command.fail(tools::displayName(path) + ": not a picture of at most " +
                            std::to_string(kMaximumPictureSide) + " pixels a side");

    const QDir out(command.arguments()[1]);
    // Shared by the SVG and the PNGs: makes the folder with any missing parents, then writes the
    // file. The result holds a message on failure and is empty on success.
    auto write = [&](const QString& folder, const QString& extension,
                     const QByteArray& data) -> tools::WriteError {
        if (!out.mkpath(folder)) return (out.filePath(folder) + ": cannot create").toStdString();
        const QString file = out.filePath(folder + QLatin1Char('/') + name + extension);
        return tools::writeOutputFile(QFile::encodeName(file).toStdString(), bytesOf(data));
    };
    // The first failure ends the program with its message; icons written before it stay in the
    // folder.
    if (auto error = write(QStringLiteral("scalable/apps"), QStringLiteral(".svg"),
                           icongen::scalableIcon(picture)))
        return command.fail(*error);
    for (const int size : icongen::kIconSizes) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        // Encoded into memory first, so that the PNGs go through the same write step and error
        // messages as the SVG.
        icongen::iconAtSize(picture, size).save(&buffer, "PNG");
        // Both %1 marks take the same number: size 48 gives the folder 48x48/apps.
        if (auto error = write(QStringLiteral("%1x%1/apps").arg(size), QStringLiteral(".png"), png))
            return command.fail(*error);
    }
    return tools::kDone;
}
