// The Meter control painted into a bitmap and read back pixel by pixel: the filled part,
// the percentage in the middle in swapped colours, the 16-bit read-back of its values,
// and the class as registered.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/values.h"
#include "transfer/progress.h"

namespace {

constexpr int kWidth = 157;  // odd, so that every division below truncates
constexpr int kHeight = 20;

struct Image {
    int width = 0, height = 0;
    std::vector<COLORREF> pixels;  // RGB() values, rows top to bottom
    COLORREF At(int x, int y) const { return pixels[y * width + x]; }
};

// A 32-bit top-down bitmap selected into a memory device context.
class Canvas {
public:
    Canvas(int width, int height) : width_(width), height_(height)
    {
        dc_ = CreateCompatibleDC(nullptr);
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
        old_ = SelectObject(dc_, bitmap_);
        // Paint a colour the meter never uses, so that a pixel it leaves alone shows.
        HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
        RECT all = {0, 0, width, height};
        FillRect(dc_, &all, brush);
        DeleteObject(brush);
    }
    ~Canvas()
    {
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    HDC dc() const { return dc_; }
    Image Read() const
    {
        GdiFlush();
        Image image;
        image.width = width_;
        image.height = height_;
        const DWORD *bits = static_cast<const DWORD *>(bits_);
        for (int i = 0; i < width_ * height_; i++)
            image.pixels.push_back(RGB(bits[i] >> 16 & 0xFF, bits[i] >> 8 & 0xFF, bits[i] & 0xFF));
        return image;
    }

private:
    int width_, height_;
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ old_;
    void *bits_ = nullptr;
};

// The text as the meter should draw it, over the whole area in one pair of colours,
// with the device context's default font, its top centre at the middle.
Image TextAlone(const std::string &text, COLORREF ink, COLORREF paper)
{
    Canvas canvas(kWidth, kHeight);
    HDC dc = canvas.dc();
    SIZE x = {0, 0};
    GetTextExtentPoint32A(dc, "X", 1, &x);
    SetTextAlign(dc, TA_CENTER);
    SetTextColor(dc, ink);
    SetBkColor(dc, paper);
    RECT all = {0, 0, kWidth, kHeight};
    ExtTextOutA(dc, kWidth / 2, (kHeight - x.cy) / 2, ETO_OPAQUE, &all, text.c_str(),
                int(text.size()), nullptr);
    return canvas.Read();
}


class Meter : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        SetupInstance = GetModuleHandleA(nullptr);
        RegisterMeterClass(SetupInstance);
    }

    void TearDown() override
    {
        if (meter_ != nullptr)
            DestroyWindow(meter_);
    }

    // A hidden meter whose client area is kWidth x kHeight.
    HWND NewMeter()
    {
        meter_ = CreateWindowExA(0, "meter", "", WS_POPUP, 0, 0, kWidth, kHeight, nullptr,
                                 nullptr, SetupInstance, nullptr);
        return meter_;
    }

    Image Paint()
    {
        Canvas canvas(kWidth, kHeight);
        PaintMeter(meter_, canvas.dc());
        return canvas.Read();
    }

    HWND meter_ = nullptr;
};

COLORREF Highlight() { return GetSysColor(COLOR_HIGHLIGHT); }
COLORREF HighlightText() { return GetSysColor(COLOR_HIGHLIGHTTEXT); }

// The meter as it must look: left of `filled` the text in highlight-text colour on the
// highlight colour, right of it the same text with the colours swapped.
void ExpectPainted(const Image &image, const std::string &text, int filled)
{
    Image onBar = TextAlone(text, HighlightText(), Highlight());
    Image offBar = TextAlone(text, Highlight(), HighlightText());
    int wrong = 0;
    for (int y = 0; y < kHeight; y++)
        for (int x = 0; x < kWidth; x++) {
            COLORREF expected = x < filled ? onBar.At(x, y) : offBar.At(x, y);
            if (image.At(x, y) != expected && wrong++ < 5)
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex
                              << image.At(x, y) << ", expected " << expected;
        }
    EXPECT_EQ(0, wrong) << "pixels that differ for \"" << text << "\" filled to " << filled;
}

struct PaintCase {
    const char *name;
    bool set;             // false: a new meter, never set
    WPARAM range, position;
    const char *text;
    int filled;           // width of the filled part in pixels
};

void PrintTo(const PaintCase &c, std::ostream *out) { *out << c.name; }

class MeterPaint : public Meter, public testing::WithParamInterface<PaintCase> {};

TEST_P(MeterPaint, FillsAndLabelsTheBar)
{
    const PaintCase &c = GetParam();
    ASSERT_NE(nullptr, NewMeter());
    if (c.set) {
        SendMessageA(meter_, MTR_SETRANGE, c.range, 0);
        SendMessageA(meter_, MTR_SETPOS, c.position, 0);
    }
    Image image = Paint();
    ExpectPainted(image, c.text, c.filled);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MeterPaint,
    testing::Values(
        PaintCase{"NewMeterShowsHalf", false, 0, 0, "50%", kWidth / 2},
        PaintCase{"RangeZeroShowsNothingFilled", true, 0, 40, "0%", 0},
        PaintCase{"AThird", true, 300, 100, "33%", kWidth / 3},
        PaintCase{"Empty", true, 300, 0, "0%", 0},
        PaintCase{"Full", true, 300, 300, "100%", kWidth},
        PaintCase{"OverfilledShowsMoreThanAHundred", true, 300, 450, "150%", kWidth},
        PaintCase{"RangeReadModulo65536", true, 70000, 2232, "50%", kWidth / 2},  // 4,464
        PaintCase{"PositionReadModulo65536", true, 100, 65536 + 25, "25%", kWidth / 4}),
    [](const testing::TestParamInfo<PaintCase> &info) { return std::string(info.param.name); });

TEST_F(Meter, TextStandsInTheMiddleAndChangesColourAtTheEdge)
{
    // At 50% the edge runs through the text: part of it is drawn in each colour.
    ASSERT_NE(nullptr, NewMeter());
    Image image = Paint();
    int filled = kWidth / 2;
    int left = kWidth, right = -1, top = kHeight, inkOnBar = 0, inkOffBar = 0;
    for (int y = 0; y < kHeight; y++)
        for (int x = 0; x < kWidth; x++) {
            COLORREF background = x < filled ? Highlight() : HighlightText();
            COLORREF pixel = image.At(x, y);
            if (pixel == background)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            // Glyph edges may be blended; the ink itself is the other colour.
            if (pixel == (x < filled ? HighlightText() : Highlight()))
                (x < filled ? inkOnBar : inkOffBar)++;
        }
    EXPECT_GT(inkOnBar, 0);
    EXPECT_GT(inkOffBar, 0);
    ASSERT_LE(left, right);
    EXPECT_NEAR(kWidth / 2.0, (left + right + 1) / 2.0, 2.0) << "text is not centred";
    SIZE x = {0, 0};
    Canvas canvas(1, 1);
    GetTextExtentPoint32A(canvas.dc(), "X", 1, &x);
    EXPECT_GE(top, (kHeight - x.cy) / 2);
}

TEST_F(Meter, WindowPaintsWhatItsPaintingDraws)
{
    // The real WM_PAINT of a visible meter, read back from the window.
    meter_ = CreateWindowExA(WS_EX_TOPMOST, MeterClassName, "", WS_POPUP | WS_VISIBLE, 40, 40,
                             kWidth, kHeight, nullptr, nullptr, SetupInstance, nullptr);
    ASSERT_NE(nullptr, meter_);
    SendMessageA(meter_, MTR_SETRANGE, 300, 0);
    SendMessageA(meter_, MTR_SETPOS, 100, 0);  // repaints before the send returns

    Canvas canvas(kWidth, kHeight);
    HDC window = GetDC(meter_);
    BitBlt(canvas.dc(), 0, 0, kWidth, kHeight, window, 0, 0, SRCCOPY);
    ReleaseDC(meter_, window);
    ExpectPainted(canvas.Read(), "33%", kWidth / 3);
}

// The WM_PAINTs a window's procedure receives while this lives.
class PaintCounter {
public:
    explicit PaintCounter(HWND window) : window_(window)
    {
        SetPropA(window, "cx.counter", this);
        old_ = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Count)));
    }
    ~PaintCounter()
    {
        SetWindowLongPtrA(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old_));
        RemovePropA(window_, "cx.counter");
    }
    int paints = 0;

private:
    static LRESULT CALLBACK Count(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        PaintCounter *self = static_cast<PaintCounter *>(GetPropA(window, "cx.counter"));
        if (message == WM_PAINT)
            self->paints++;
        return CallWindowProcA(self->old_, window, message, wParam, lParam);
    }
    HWND window_;
    WNDPROC old_;
};

Image Screen(HWND window)
{
    Canvas canvas(kWidth, kHeight);
    HDC dc = GetDC(window);
    BitBlt(canvas.dc(), 0, 0, kWidth, kHeight, dc, 0, 0, SRCCOPY);
    ReleaseDC(window, dc);
    return canvas.Read();
}

TEST_F(Meter, RepaintsOnlyWhenWhatItShowsChanges)
{
    // The engine moves the position in steps far below a pixel or a percent: a step
    // that changes neither the filled width nor the text paints nothing.
    meter_ = CreateWindowExA(WS_EX_TOPMOST, MeterClassName, "", WS_POPUP | WS_VISIBLE, 40, 40,
                             kWidth, kHeight, nullptr, nullptr, SetupInstance, nullptr);
    ASSERT_NE(nullptr, meter_);
    SendMessageA(meter_, MTR_SETRANGE, 1000, 0);
    SendMessageA(meter_, MTR_SETPOS, 100, 0);  // 10%, filled 100 * 157 / 1000 = 15 pixels
    UpdateWindow(meter_);
    PaintCounter counter(meter_);

    struct Step {
        UINT message;
        WPARAM value;
        int paints;
        const char *text;
        int filled;
    } const steps[] = {
        {MTR_SETPOS, 100, 0, "10%", 15},          // the same position
        {MTR_SETPOS, 101, 0, "10%", 15},          // 15.857 pixels: the same
        {MTR_SETPOS, 102, 1, "10%", 16},          // the edge moves, the text stays
        {MTR_SETPOS, 105, 0, "10%", 16},
        {MTR_SETPOS, 110, 1, "11%", 17},          // the text changes
        {MTR_SETPOS, 65536 + 110, 0, "11%", 17},  // read back as 110
        {MTR_SETRANGE, 1000, 0, "11%", 17},
        {MTR_SETRANGE, 1001, 1, "10%", 17},       // 10.99%: the text changes
        {MTR_SETPOS, 20, 1, "1%", 3},             // backwards
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.value);
        int before = counter.paints;
        SendMessageA(meter_, step.message, step.value, 0);
        EXPECT_EQ(step.paints, counter.paints - before);
        // Whatever was painted or left alone, the window shows the meter as it is.
        ExpectPainted(Screen(meter_), step.text, step.filled);
    }
}

TEST_F(Meter, KeepsThirtyTwoBitsAndAnswersTheirLowHalf)
{
    ASSERT_NE(nullptr, NewMeter());
    EXPECT_EQ(100, SendMessageA(meter_, MTR_GETRANGE, 0, 0));  // set by WM_CREATE
    EXPECT_EQ(50, SendMessageA(meter_, MTR_GETPOS, 0, 0));

    EXPECT_EQ(0, SendMessageA(meter_, MTR_SETRANGE, 70000, 0));
    EXPECT_EQ(0, SendMessageA(meter_, MTR_SETPOS, 0x12345, 0));
    EXPECT_EQ(4464, SendMessageA(meter_, MTR_GETRANGE, 0, 0));
    EXPECT_EQ(0x2345, SendMessageA(meter_, MTR_GETPOS, 0, 0));
    EXPECT_EQ(70000, GetWindowLongA(meter_, MeterRangeOffset));
    EXPECT_EQ(0x12345, GetWindowLongA(meter_, MeterPositionOffset));
    EXPECT_EQ(DLGC_STATIC, SendMessageA(meter_, WM_GETDLGCODE, 0, 0));
}

INT_PTR CALLBACK PlainDialog(HWND, UINT, WPARAM, LPARAM)
{
    return FALSE;
}

// Dialog 300 names the control's class in its own spelling: the one it gets is this
// class, which answers the meter's messages, shows the arrow and has room for both values.
TEST_F(Meter, ClassIsRegisteredAsTheDialogNamesIt)
{
    HWND dialog = CreateDialogA(SetupInstance, MAKEINTRESOURCEA(IDD_PROGRESS), nullptr, PlainDialog);
    ASSERT_NE(nullptr, dialog);
    HWND meter = GetDlgItem(dialog, IDC_PROGRESS_METER);
    ASSERT_NE(nullptr, meter);
    EXPECT_EQ(&MeterWndProc,
              reinterpret_cast<decltype(&MeterWndProc)>(GetWindowLongPtrA(meter, GWLP_WNDPROC)));
    EXPECT_EQ(100, SendMessageA(meter, MTR_GETRANGE, 0, 0));  // as a new meter starts
    EXPECT_EQ(reinterpret_cast<ULONG_PTR>(LoadCursorA(nullptr, IDC_ARROW)),
              GetClassLongPtrA(meter, GCLP_HCURSOR));
    EXPECT_GE(GetClassLongA(meter, GCL_CBWNDEXTRA), MeterPositionOffset + LONG(sizeof(LONG)));
    DestroyWindow(dialog);
}

}  // namespace
