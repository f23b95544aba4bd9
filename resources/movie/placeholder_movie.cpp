// Writes the smallest movie the programs can carry until the real one is generated: SWF 7,
// uncompressed, a 550 by 400 pixel stage, 12 frames per second, one frame, a white background.
#include <cstdint>
#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: placeholder_movie OUT.swf\n");
        return 2;
    }
    std::vector<std::uint8_t> bytes = {
        'F', 'W', 'S', 7, 0, 0, 0, 0,                  // signature, version, length (patched below)
        0x78, 0x00, 0x05, 0x5F, 0x00, 0x00, 0x0F, 0xA0, 0x00, // stage 0..11000 x 0..8000 twips
        0x00, 0x0C,                                    // 12.0 frames per second
        0x01, 0x00,                                    // one frame
        0x43, 0x02, 0xFF, 0xFF, 0xFF,                  // SetBackgroundColor white
        0x40, 0x00,                                    // ShowFrame
        0x00, 0x00,                                    // End
    };
    const auto length = static_cast<std::uint32_t>(bytes.size());
    for (int i = 0; i < 4; ++i) bytes[4 + i] = static_cast<std::uint8_t>(length >> (8 * i));

    std::FILE* out = std::fopen(argv[1], "wb");
    if (!out || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() || std::fclose(out)) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
