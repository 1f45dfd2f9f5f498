// The Meter control: a bar filled to position / range with the percentage drawn once in
// its middle, in the highlight colours, swapped where the bar's edge crosses the text.
#include "transfer/progress.h"

#include "base/text.h"

void RegisterMeterClass(HINSTANCE instance)
{
    WNDCLASSA meterClass = {};
    meterClass.style = CS_HREDRAW | CS_VREDRAW;
    meterClass.lpfnWndProc = MeterWndProc;
    meterClass.cbWndExtra = MeterExtraBytes;
    meterClass.hInstance = instance;
    meterClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    meterClass.lpszClassName = MeterClassName;  // no brush: the painting covers everything
    RegisterClassA(&meterClass);
}

namespace {

// The stored 32 bits are read back as their low 16 bits, zero-extended.
LRESULT ReadBack(HWND meter, int offset)
{
    return LOWORD(GetWindowLongA(meter, offset));
}

// What the meter draws for its range and position: the percentage and the width of the
// filled part, in a client area `width` pixels wide.
struct MeterLook {
    int percent;
    int filled;
};

MeterLook Look(HWND meter, int width)
{
    int range = static_cast<int>(SendMessageA(meter, MTR_GETRANGE, 0, 0));
    int position = static_cast<int>(SendMessageA(meter, MTR_GETPOS, 0, 0));
    if (range == 0) {
        range = 1;
        position = 0;
    }
    // Both are at most 65,535: position * 100, and position * width for any width a
    // window can have (at most 32,767), stay inside signed 32 bits.
    return {position * 100 / range, position * width / range};
}

// Stores one of the two values. What the meter shows is repainted before returning, so
// that a sender sees the new state on the screen when its send comes back; but only what
// changed: the engine moves the position thousands of times in steps far below one pixel
// or one percent, and each repaint costs server round trips under Wine.
void Store(HWND meter, int offset, WPARAM value)
{
    RECT client;
    GetClientRect(meter, &client);
    MeterLook before = Look(meter, client.right);
    if (GetWindowLongA(meter, offset) != static_cast<LONG>(value))
        SetWindowLongA(meter, offset, static_cast<LONG>(value));
    MeterLook after = Look(meter, client.right);
    if (after.percent != before.percent) {
        InvalidateRect(meter, nullptr, FALSE);  // the text in the middle
    } else if (after.filled != before.filled) {
        // Only the pixels between the two edges change colour, the text's among them.
        RECT strip = {before.filled < after.filled ? before.filled : after.filled, 0,
                      before.filled < after.filled ? after.filled : before.filled, client.bottom};
        InvalidateRect(meter, &strip, FALSE);
    } else {
        return;
    }
    UpdateWindow(meter);
}

void OnPaint(HWND meter)
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(meter, &paint);
    PaintMeter(meter, dc);
    EndPaint(meter, &paint);
}

}  // namespace

void PaintMeter(HWND meter, HDC dc)
{
    RECT client;
    GetClientRect(meter, &client);
    int width = client.right, height = client.bottom;
    MeterLook look = Look(meter, width);
    char percent[16];
    FormatText(percent, sizeof percent, "%d%%", look.percent);
    int length = lstrlenA(percent);

    COLORREF text = GetSysColor(COLOR_HIGHLIGHTTEXT);
    COLORREF background = GetSysColor(COLOR_HIGHLIGHT);
    SetTextAlign(dc, TA_CENTER);  // the reference point is the text's top centre
    SetTextColor(dc, text);
    SetBkColor(dc, background);
    RECT filled = {0, 0, look.filled, height};

    // No font is selected: the device context's default font measures and draws.
    SIZE extent = {0, 0};
    GetTextExtentPoint32A(dc, "X", 1, &extent);
    int x = width / 2, y = (height - extent.cy) / 2;

    ExtTextOutA(dc, x, y, ETO_OPAQUE | ETO_CLIPPED, &filled, percent, length, nullptr);
    // The rest of the bar, with the colours swapped.
    RECT rest = {filled.right, 0, width, height};
    SetTextColor(dc, background);
    SetBkColor(dc, text);
    ExtTextOutA(dc, x, y, ETO_OPAQUE | ETO_CLIPPED, &rest, percent, length, nullptr);
}

LRESULT CALLBACK MeterWndProc(HWND meter, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        // A new meter shows 50% until its owner sets it.
        SendMessageA(meter, MTR_SETRANGE, 100, 0);
        SendMessageA(meter, MTR_SETPOS, 50, 0);
        return 0;
    case MTR_SETRANGE:
        Store(meter, MeterRangeOffset, wParam);
        return 0;
    case MTR_GETRANGE:
        return ReadBack(meter, MeterRangeOffset);
    case MTR_SETPOS:
        Store(meter, MeterPositionOffset, wParam);
        return 0;
    case MTR_GETPOS:
        return ReadBack(meter, MeterPositionOffset);
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case WM_PAINT:
        OnPaint(meter);
        return 0;
    default:
        return DefWindowProcA(meter, message, wParam, lParam);
    }
}
