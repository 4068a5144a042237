/*
 * Holds the welcome scene's fixed table of 23 stickers, each built by a maker for its kind and
 * then placed by at(). senders() gives the launch order that MailFlight and Motion share, and
 * pill() finds a provider's pill in the table. The table and list are function-local statics,
 * built on first use and returned by reference.
 */
#include "Sticker.h"

namespace {

using Depth = Sticker::Depth;
using Kind = Sticker::Kind;

// Fills the first six fields in declaration order: id, kind, symbol, the two gradient colours and
// roundness.
Sticker tile(int id, const char *symbol, QRgb top, QRgb bottom, bool round)
{
    return Sticker{id, Kind::tile, QString::fromLatin1(symbol), top, bottom, round};
}

Sticker pillOf(int id, ProviderKind provider)
{
    Sticker s{id, Kind::pill};
    s.provider = provider;
    return s;
}

// Used for sparkles, dots and the star; a colour of 0 leaves the star with none.
Sticker plain(int id, Kind kind, QRgb colour = 0)
{
    Sticker s{id, kind};
    s.colour = colour;
    return s;
}

// Sets where the sticker lies in its side's band, its size, resting rotation, depth, entry delay
// and whether narrow layouts drop it.
Sticker at(Sticker s, int side, double f, double v, double size, double rotation, Depth depth, double delay,
           bool optional = false)
{
    s.side = side;
    s.f = f;
    s.v = v;
    s.size = size;
    s.rotation = rotation;
    s.depth = depth;
    s.delay = delay;
    s.optional = optional;
    return s;
}

// Which side of the centre line a sticker is on, matching Sticker::side.
constexpr int L = -1;
constexpr int R = 1;
constexpr bool dropped = true;

} // namespace

const QList<Sticker> &Sticker::all()
{
    // Ids match positions 0 to 22, and places are keyed by them. The four pills are ids 2, 8, 12
    // and 15.
    static const QList<Sticker> table{
        at(plain(0, Kind::sparkle, 0xF2E2BF), L, 0.22, 0.02, 18, 0, Depth::far, 0.75, dropped),
        at(tile(1, "paperplane.fill", 0xA78BFA, 0x6D28D9, false), L, 0.68, 0.06, 46, -14, Depth::near, 0.38),
        at(pillOf(2, ProviderKind::gmail), L, -0.16, 0.2, 34, -5, Depth::near, 0.5),
        at(plain(3, Kind::dot, 0xFB7185), L, 0.96, 0.24, 7, 0, Depth::far, 0.9, dropped),
        at(tile(4, "tray.fill", 0xFDBA74, 0xEA580C, true), L, 0.32, 0.37, 42, 0, Depth::mid, 0.56),
        at(plain(5, Kind::sparkle, 0xE9D5A6), L, 0.84, 0.44, 22, 0, Depth::mid, 0.84),
        at(tile(6, "lock.fill", 0x6EE7B7, 0x059669, true), L, 0.58, 0.58, 40, 0, Depth::mid, 0.5),
        at(plain(7, Kind::dot, 0x7DD3FC), L, 0.12, 0.64, 6, 0, Depth::far, 1.0, dropped),
        at(pillOf(8, ProviderKind::fastmail), L, 0.74, 0.76, 34, 4, Depth::mid, 0.66),
        at(plain(9, Kind::star), L, 0.42, 0.9, 30, 12, Depth::mid, 0.8),
        at(plain(10, Kind::sparkle, 0xC4B5FD), L, 0.93, 0.98, 14, 0, Depth::far, 1.0, dropped),
        at(tile(11, "at", 0xFDBA74, 0xF97316, true), R, 0.14, 0, 36, 0, Depth::mid, 0.62),
        at(pillOf(12, ProviderKind::yahoo), R, 0.62, 0.08, 34, 4, Depth::near, 0.46),
        at(tile(13, "bell.fill", 0x7DD3FC, 0x0284C7, true), R, 0.96, 0.21, 40, 0, Depth::near, 0.44),
        at(tile(14, "sparkles", 0xF9A8D4, 0xDB2777, false), R, 0.38, 0.31, 44, 10, Depth::near, 0.4),
        at(pillOf(15, ProviderKind::icloud), R, -0.14, 0.48, 34, -3, Depth::near, 0.58),
        at(plain(16, Kind::dot, 0xFB923C), R, 0.72, 0.44, 7, 0, Depth::far, 0.95, dropped),
        at(tile(17, "envelope.open.fill", 0x818CF8, 0x4338CA, false), R, 0.82, 0.58, 42, -10, Depth::mid, 0.54),
        at(plain(18, Kind::sparkle, 0xBFDBFE), R, 0.3, 0.66, 16, 0, Depth::far, 0.9, dropped),
        at(tile(19, "alarm.fill", 0xFDA4AF, 0xE11D48, false), R, 0.56, 0.82, 38, 8, Depth::mid, 0.7),
        at(tile(20, "shield.lefthalf.filled", 0x5EEAD4, 0x0D9488, true), R, 0.96, 0.92, 34, 0, Depth::far, 0.8,
           dropped),
        at(plain(21, Kind::dot, 0xA78BFA), R, 0.2, 0.96, 5, 0, Depth::far, 1.0, dropped),
        at(plain(22, Kind::sparkle, 0xF5D58A), R, 0.74, 1.0, 12, 0, Depth::far, 1.05, dropped),
    };
    return table;
}

const QList<ProviderKind> &Sticker::senders()
{
    // The order in which pills send: launch i comes from entry i % 4.
    static const QList<ProviderKind> list{ProviderKind::gmail, ProviderKind::icloud, ProviderKind::yahoo,
                                          ProviderKind::fastmail};
    return list;
}

const Sticker *Sticker::pill(ProviderKind provider)
{
    // Linear search, returning the first match as a pointer into the static table, which stays
    // valid for the process.
    for (const Sticker &sticker : all()) {
        if (sticker.kind == Kind::pill && sticker.provider == provider)
            return &sticker;
    }
    return nullptr;
}
