/*
 * Shows a promotion banner from the cache and renews it over the network in steps that update
 * polls. CheckImage loads the cached picture and link, then requests the page if the cache is
 * stale. When the page arrives it is scanned for a picture address and a link, the picture is
 * requested, and the result is cached and shown. A failed step is logged and ends that refresh,
 * leaving the banner on screen as it was. urlToOpen is shared by all of this: the cache, the scan
 * and OpenLink use the same field.
 */
#include "game/services/PromoLoader.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneManager.h"
#include "engine/device/Device.h"
#include "engine/net/WebRequest.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteLibrary.h"
#include "engine/render/Texture.h"
#include "engine/ui/UiButton.h"
#include "game/platform/AnalyticsSdk.h"
#include "game/platform/AppSettings.h"
#include "game/platform/WebService.h"
#include "game/services/CacheFiles.h"
#include "game/services/LinkHosts.h"
#include "game/services/PromoPage.h"

#include <algorithm>
#include <chrono>

namespace rv::game {

#ifdef __EMSCRIPTEN__
// The page has no threads: a large page is scanned inside the frame too.
constexpr bool kScanBeside = false;
#else
constexpr bool kScanBeside = true;
#endif

PromoLoader::PromoLoader()
    : containingPageGeneral("https://" + appSetting("makerHost", "www.pelmint.example") +
                            "/pubgames/and/0026102/0026102Small.html") {}

// Sets the fallback link first, so that the cached link, and later the scanned one, can replace
// it.
void PromoLoader::awake() { urlToOpen = urlToOpenGeneral; }

void PromoLoader::start() { CheckImage(); }

void PromoLoader::CheckImage() {
    // Must run before IsCacheOld, which reads the cachedPictureUnreadable_ flag set here.
    LoadImageFromCache();
    if (IsCacheOld()) BeginRefreshImage();
}

std::string PromoLoader::GetContainingURL() { return containingPageGeneral; }

std::string PromoLoader::GetImageID() { return promoImageId(containingPageGeneral); }

// The three files of a page differ only in the ending: folder "c", id "12" and kind "1." give
// "c/121.". Without a cache folder the name is relative.
std::string PromoLoader::cachePath(const char* kind) {
    const std::string folder = engine().device().cacheFolder().string();
    return (folder.empty() ? std::string() : folder + "/") + GetImageID() + kind;
}

std::string PromoLoader::GetCacheFilePath() { return cachePath("1."); }
std::string PromoLoader::GetContainingURLFilePath() { return cachePath("2."); }
std::string PromoLoader::GetURLToOpenFilePath() { return cachePath("3."); }

// The picture must not be null, as it is used without a check. If no sprite can be made from it,
// the button and frame stay as they are.
void PromoLoader::showPicture(std::shared_ptr<Texture> picture) {
    image = std::move(picture);
    image->wrapMode = TextureWrap::Clamp;
    // The banner is the 480 x 320 rectangle at the picture's corner (cut to a smaller picture).
    sprite = Sprite::create(image, PixelRect{0, 0, 480, 320}, Vec2{0, 0});
    if (!sprite) return;
    sprite->name = "promo:" + GetImageID();
    // The button's image refers to the sprite by name only, so the sprite is registered before the
    // name is handed over.
    SpriteLibrary::add(sprite->name, sprite);
    if (UiButton* b = gumb.get()) {
        if (UiImage* img = b->targetImage()) img->sprite = sprite->name;
        b->node().setActive(true);
    }
    if (SceneNode* frame = buttonFrame.get()) frame->setActive(true);
}

void PromoLoader::LoadImageFromCache() {
    cachedPictureUnreadable_ = false;
    const std::string picturePath = GetCacheFilePath();
    if (!cache::exists(picturePath)) return;
    std::string error;
    std::optional<Image> decoded;
    // A file that exists but cannot be read leaves decoded empty and takes the same path as a
    // damaged one, with an empty error text.
    if (auto bytes = cache::readAll(picturePath)) {
        decoded = decodeImage({reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()}, &error,
                              kMaxPicturePixels);
    }
    if (decoded) {
        showPicture(std::make_shared<Texture>(std::move(*decoded)));
        log("Loadana lsika iz cache");
    } else {
        // A damaged cache file counts as missing: the banner is downloaded again.
        cachedPictureUnreadable_ = true;
        log("Promotion: cached picture unreadable (" + error + ")");
    }
    // The link is read even when the picture was unreadable; without a link file urlToOpen keeps
    // its value.
    if (auto link = cache::readAll(GetURLToOpenFilePath())) urlToOpen = *link;
}

bool PromoLoader::IsCacheOld() {
    auto page = cache::readAll(GetContainingURLFilePath());
    if (!page) return true;
    // The file names carry only a 32-bit hash of the page address, which two addresses can share,
    // so the full address stored beside the picture is compared as well.
    if (*page != containingPageGeneral) return true;
    const std::string picturePath = GetCacheFilePath();
    if (!cache::exists(picturePath) || cachedPictureUnreadable_) return true;
    auto written = cache::lastWriteLocal(picturePath);
    if (!written) return true;
    // The whole age counts, days included.
    const std::int64_t ageSeconds = engine().device().now().toSeconds() - written->toSeconds();
    // With the default of 4 hours the limit is 14400 seconds: an age of 14399 is still fresh,
    // 14400 is old. The cast comes before the multiplication so that a large setting cannot
    // overflow an int.
    return ageSeconds >= static_cast<std::int64_t>(cacheTimeoutInHours) * 3600;
}

void PromoLoader::BeginRefreshImage() { wwwContainingPage = webClient().get(containingPageGeneral); }

void PromoLoader::update() {
    if (wwwContainingPage && wwwContainingPage->isDone()) {
        // The member is emptied before the reply is handled, so each reply is processed once and
        // the member is free for a new request.
        auto page = std::move(wwwContainingPage);
        wwwContainingPage.reset();
        if (!page->error().empty()) {
            log("Error opening containing page: " + page->error());
        } else if (looksLikePictureAddress(containingPageGeneral) && page->texture() && page->texture()->width > 16) {
            // The page address was itself a picture, so its reply stands in for the image request
            // and is handled further down in this same call.
            wwwImage = std::move(page);
        } else if (page->text().size() <= kInlineScanBytes || !kScanBeside) {
            applyScan(scanPromotionPage(page->text(), containingPageGeneral));
        } else {
            // A large page is scanned beside the frames, which go on meanwhile.
            pageScan_ = std::async(std::launch::async, [text = std::string(page->text()), url = containingPageGeneral] {
                return scanPromotionPage(text, url);
            });
        }
    }
    // A zero wait only polls, so the frame is not held up. get() leaves the future invalid, so a
    // result is applied once. The worker has its own copies of text and address, but as the future
    // comes from std::async, destroying it waits for a running scan.
    if (pageScan_.valid() && pageScan_.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
        applyScan(pageScan_.get());
    if (wwwImage && wwwImage->isDone()) {
        auto request = std::move(wwwImage);
        wwwImage.reset();
        if (!request->error().empty()) {
            log("Error opening image " + request->error());
            return;
        }
        const auto& decoded = request->texture();
        // The product is formed in long long so that huge sides cannot overflow: 4096 x 1024 is
        // exactly the limit and passes, 4096 x 1025 is refused.
        if (decoded && decoded->width > 16 &&
            static_cast<long long>(decoded->width) * decoded->height <= kMaxPicturePixels) {
            auto picture = std::make_shared<Texture>(*decoded);
            picture->wrapMode = TextureWrap::Clamp;
            // writeCache encodes the image member, so it has to be set before that call.
            image = picture;
            writeCache();
            showPicture(std::move(picture));
            log("Zadnji sprite kreator");
        } else {
            log("Invalid image detected at URL " + request->url());
        }
    }
}

void PromoLoader::lateUpdate() {
    // This only waits and does not take the result; a later update finds the future ready and
    // applies it.
    if (pageScan_.valid() && engine().scenes().loadsInStep()) pageScan_.wait();
}

void PromoLoader::applyScan(const PromoPageScan& scan) {
    if (!scan.logLine.empty()) log(scan.logLine);
    if (scan.pictureUrl) wwwImage = webClient().get(*scan.pictureUrl);
    // The link is set before the picture has been handled, so writeCache stores the two found by
    // the same scan together.
    if (scan.linkUrl) urlToOpen = *scan.linkUrl;
}

// Needs image to be set and returns false when nothing was stored; the caller shows the downloaded
// picture either way.
bool PromoLoader::writeCache() {
    const std::vector<std::uint8_t> jpeg = image->encodeToJpg();  // the engine's default quality
    if (jpeg.empty()) {
        log("Promotion: picture could not be encoded for the cache");
        return false;
    }
    std::error_code ec;
    // The error code overload does not throw, and its result is not read: a folder that cannot be
    // made shows up as a failed commitSet.
    std::filesystem::create_directories(engine().device().cacheFolder(), ec);
    // The picture is the main file because IsCacheOld measures age by its write time; the stamp
    // comes from the same device clock.
    const bool ok = cache::commitSet({{GetURLToOpenFilePath(), urlToOpen},
                                      {GetContainingURLFilePath(), containingPageGeneral}},
                                     {GetCacheFilePath(), std::string(jpeg.begin(), jpeg.end())},
                                     engine().device().now());
    if (!ok) log("Promotion: the cache could not be written");
    return ok;
}

void PromoLoader::OpenLink() {
    const std::string scheme = urlScheme(urlToOpen);
    // The link comes from a downloaded page: only web addresses are opened, on the maker's
    // hosts or the page's own.
    if (scheme == "http" || scheme == "https") {
        // The page address is passed as alsoHost, and webLinkAllowed reduces it to its host.
        openGameLink(urlToOpen, {}, containingPageGeneral);
    } else {
        log("Promotion: link not opened (not an http or https address): " + urlToOpen);
    }
    // The press is logged even when the link was refused.
    analytics().logEvent("PromoButton");
}

// Settings, links and operations are registered under these names; the requests, the pending scan
// and the loaded picture are runtime state and are left out.
RV_REFLECT(PromoLoader) {
    c.field("buttonFrame", &PromoLoader::buttonFrame);
    c.field("gumb", &PromoLoader::gumb);
    c.field("cacheTimeoutInHours", &PromoLoader::cacheTimeoutInHours);
    c.field("containingPageGeneral", &PromoLoader::containingPageGeneral);
    c.field("urlToOpenGeneral", &PromoLoader::urlToOpenGeneral);
    c.field("urlToOpen", &PromoLoader::urlToOpen);
    c.op("OpenLink", &PromoLoader::OpenLink);
    c.op("GetContainingURL", &PromoLoader::GetContainingURL);
    c.op("GetImageID", &PromoLoader::GetImageID);
    c.op("GetCacheFilePath", &PromoLoader::GetCacheFilePath);
    c.op("GetContainingURLFilePath", &PromoLoader::GetContainingURLFilePath);
    c.op("GetURLToOpenFilePath", &PromoLoader::GetURLToOpenFilePath);
    c.op("CheckImage", &PromoLoader::CheckImage);
    c.op("LoadImageFromCache", &PromoLoader::LoadImageFromCache);
    c.op("IsCacheOld", &PromoLoader::IsCacheOld);
    c.op("BeginRefreshImage", &PromoLoader::BeginRefreshImage);
}

} // namespace rv::game
