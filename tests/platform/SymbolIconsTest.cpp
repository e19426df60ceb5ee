/*
 * Tests SymbolIcons: name lookup (has, names) and rendering a named symbol in one colour through
 * image, pixmap, icon and paint. An unknown name must draw a placeholder and log one warning.
 * SymbolWarnings captures Qt log messages of the symbol category while it lives, and opaquePixels
 * counts clearly visible pixels. SymbolSheet lays every name out at two sizes for the light and
 * dark gallery images.
 */
#include "platform/SymbolIcons.h"

#include "support/Gallery.h"

#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>


using ondral::platform::SymbolIcons;

namespace {

// Collects the warnings of the symbol category while it lives.
class SymbolWarnings {
public:
    SymbolWarnings()
    {
        // current() is set before the handler is installed, so messages arriving right after
        // installation are captured.
        current() = this;
        previous_ = qInstallMessageHandler(&SymbolWarnings::handle);
    }
    ~SymbolWarnings()
    {
        // Restores the previous handler. Only one instance may live at a time, because current()
        // holds a single pointer and the destructor clears it.
        qInstallMessageHandler(previous_);
        current() = nullptr;
    }
    QStringList messages;

private:
    // Returns a reference to a function-local static, so the constructor and destructor can assign
    // through it.
    static SymbolWarnings*& current()
    {
        static SymbolWarnings* instance = nullptr;
        return instance;
    }
    static void handle(QtMsgType, const QMessageLogContext& context, const QString& message)
    {
        // Messages of other categories are dropped here, not passed on to the previous handler.
        if (current() && QLatin1String(context.category) == QLatin1String("app.ondral.platform.symbols"))
            current()->messages << message;
    }
    QtMessageHandler previous_ = nullptr;
};

// Counts pixels with alpha above 128, i.e. more than half opaque; a 32×32 image has 1024 pixels to
// count.
int opaquePixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 128;
    return count;
}

}  // namespace

TEST(SymbolIcons, EveryNameDrawsItsOwnVisibleSymbol)
{
    SymbolWarnings warnings;
    // Renders an unknown name to capture the placeholder, then clears the warning it logged, so
    // the final check sees only warnings raised by real names.
    const QImage placeholder = SymbolIcons::image(QStringLiteral("no.such.symbol.everyname"), {32, 32}, Qt::black);
    warnings.messages.clear();

    const QStringList names = SymbolIcons::names();
    ASSERT_GE(names.size(), 90);
    QHash<QByteArray, QString> seen;
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(SymbolIcons::has(name));
        const QImage image = SymbolIcons::image(name, {32, 32}, Qt::black);
        EXPECT_GT(opaquePixels(image), 20) << "nearly empty";
        EXPECT_NE(image, placeholder) << "drawn as the unknown-symbol placeholder";
        // Two names with the same picture are almost always a slip in the table.
        const QByteArray bytes(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
        const auto twin = seen.constFind(bytes);
        EXPECT_EQ(twin, seen.constEnd()) << "same picture as " << twin->toStdString();
        seen.insert(bytes, name);
    }
    // A recipe that names an icon missing from the build warns while it renders.
    EXPECT_EQ(warnings.messages, QStringList{});
}

TEST(SymbolIcons, NamesTheViewsUseAreInTheTable)
{
    for (const char* name : {"checkmark", "chevron.down", "waveform", "mic.fill", "keyboard", "gear", "hare",
                             "slider.horizontal.below.square.and.square.filled", "circle.grid.3x3",
                             "arrow.down.right", "minus", "plus", "xmark", "star", "bookmark.fill",
                             "mic.fill.badge.circle", "mic.fill.badge.ellipsis", "exclamationmark.triangle.fill"})
        EXPECT_TRUE(SymbolIcons::has(QString::fromLatin1(name))) << name;
    // Lookups are case-sensitive, and an empty name is never found.
    EXPECT_FALSE(SymbolIcons::has(QStringLiteral("Checkmark")));
    EXPECT_FALSE(SymbolIcons::has(QString()));
}

TEST(SymbolIcons, DrawsOnlyInTheColourAskedFor)
{
    // The third colour is half transparent, which checks that no pixel comes out more opaque than
    // the colour asked for.
    for (const QColor color : {QColor(Qt::red), QColor(20, 160, 255), QColor(255, 255, 255, 128)}) {
        const QImage image = SymbolIcons::image(QStringLiteral("checkmark.circle.fill"), {24, 24}, color)
                                 .convertToFormat(QImage::Format_ARGB32);
        int solid = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                if (pixel.alpha() == 0)
                    continue;
                // Antialiased edge pixels may be fainter than the colour but never more opaque.
                EXPECT_LE(pixel.alpha(), color.alpha());
                // Fully covered pixels must match the colour exactly. At least 100 of the 576
                // pixels in 24×24 must be fully covered.
                if (pixel.alpha() == color.alpha()) {
                    ++solid;
                    EXPECT_EQ(pixel.rgb(), color.rgb()) << x << "," << y;
                }
            }
        }
        EXPECT_GT(solid, 100) << color.name(QColor::HexArgb).toStdString();
    }
}

TEST(SymbolIcons, UnknownNameDrawsAPlaceholderAndIsReportedOnce)
{
    SymbolWarnings warnings;
    const QString name = QStringLiteral("sf.symbol.nobody.mapped");
    EXPECT_FALSE(SymbolIcons::has(name));
    // Even an unknown name yields a usable icon, drawn as the placeholder.
    const QIcon icon = SymbolIcons::icon(name, Qt::black);
    EXPECT_FALSE(icon.isNull());
    const QImage image = icon.pixmap(QSize(32, 32)).toImage();
    EXPECT_GT(opaquePixels(image), 20);
    SymbolIcons::image(name, {16, 16}, Qt::red);
    // The name was rendered twice, once through the icon and once as an image, yet only one
    // warning is expected.
    ASSERT_EQ(warnings.messages.size(), 1);
    EXPECT_TRUE(warnings.messages.first().contains(name));
}

TEST(SymbolIcons, RendersAtTheDevicePixelsItIsShownWith)
{
    const QString name = QStringLiteral("gear");
    const QImage sharp = SymbolIcons::image(name, {32, 32}, Qt::black);

    // 16×16 at ratio 2.0 is 32×32 device pixels. It must equal the 32-pixel image bit for bit once
    // the formats match.
    const QPixmap pixmap = SymbolIcons::pixmap(name, {16, 16}, Qt::black, 2.0);
    EXPECT_EQ(pixmap.size(), QSize(32, 32));
    EXPECT_EQ(pixmap.devicePixelRatio(), 2.0);
    EXPECT_EQ(pixmap.toImage().convertToFormat(sharp.format()), sharp);

    const QPixmap fromIcon = SymbolIcons::icon(name, Qt::black).pixmap(QSize(16, 16), 2.0);
    EXPECT_EQ(fromIcon.size(), QSize(32, 32));
    EXPECT_EQ(fromIcon.devicePixelRatio(), 2.0);

    // Painted into a 2x surface, the symbol is drawn from a 32-pixel rendering, not scaled up from 16.
    QImage surface(32, 32, QImage::Format_ARGB32_Premultiplied);
    surface.setDevicePixelRatio(2.0);
    surface.fill(Qt::transparent);
    {
        QPainter painter(&surface);
        SymbolIcons::paint(painter, QRectF(0, 0, 16, 16), name, Qt::black);
    }
    // The ratio is reset before comparing, so the surface is compared with the 32-pixel rendering
    // as a plain image.
    surface.setDevicePixelRatio(1.0);
    EXPECT_EQ(surface, sharp);
}

TEST(SymbolIcons, DisabledIconIsFaded)
{
    const QIcon icon = SymbolIcons::icon(QStringLiteral("stop.fill"), Qt::black);
    const QImage normal = icon.pixmap(QSize(16, 16), QIcon::Normal).toImage();
    const QImage disabled = icon.pixmap(QSize(16, 16), QIcon::Disabled).toImage();
    // The centre of the 16×16 stop.fill lies inside its filled square. It is fully opaque when
    // normal, and partly transparent when disabled.
    const QPoint centre(8, 8);
    EXPECT_EQ(qAlpha(normal.pixel(centre)), 255);
    EXPECT_LT(qAlpha(disabled.pixel(centre)), 128);
    EXPECT_GT(qAlpha(disabled.pixel(centre)), 0);
}

namespace {

// Every symbol with its name, at two sizes.
class SymbolSheet : public QWidget {
public:
    SymbolSheet(QColor background, QColor ink) : background_(background), ink_(ink)
    {
        // Ceiling division for the row count: for example, 96 entries give (96 + 9) / 10 = 10
        // rows.
        const int rows = (names_.size() + kColumns - 1) / kColumns;
        setFixedSize(kColumns * kCell.width(), rows * kCell.height());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), background_);
        QFont font = p.font();
        font.setPixelSize(9);
        p.setFont(font);
        p.setPen(ink_);
        for (int i = 0; i < names_.size(); ++i) {
            // Entry i sits at column i % 10 and row i / 10. For example, i = 23 is column 3, row
            // 2, with its cell starting at (354, 152).
            const QRect cell(QPoint((i % kColumns) * kCell.width(), (i / kColumns) * kCell.height()), kCell);
            // A 32-pixel rendering goes left of the cell centre and a 14-pixel one to the right,
            // with the name wrapped beneath from 44 px down.
            SymbolIcons::paint(p, QRectF(cell.center().x() - 26, cell.top() + 8, 32, 32), names_[i], ink_);
            SymbolIcons::paint(p, QRectF(cell.center().x() + 12, cell.top() + 17, 14, 14), names_[i], ink_);
            p.drawText(cell.adjusted(2, 44, -2, -2), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWrapAnywhere, names_[i]);
        }
    }

private:
    static constexpr int kColumns = 10;
    static constexpr QSize kCell{118, 76};
    // The appended "(unknown)" is not in the table, so the last cell shows the placeholder.
    QStringList names_ = SymbolIcons::names() << QStringLiteral("(unknown)");
    QColor background_;
    QColor ink_;
};

}  // namespace

TEST(SymbolIcons, Gallery)
{
    SymbolSheet light(QColor(246, 246, 246), QColor(30, 30, 30));
    ondral::test::renderForGallery(light, QStringLiteral("platform-symbols"));
    SymbolSheet dark(QColor(24, 26, 30), QColor(255, 255, 255, 230));
    // Only the dark rendering's result is checked.
    const QImage image = ondral::test::renderForGallery(dark, QStringLiteral("platform-symbols-dark"));
    EXPECT_FALSE(image.isNull());
}
