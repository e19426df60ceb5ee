#pragma once

#include <QString>

#include <optional>

namespace ondral::platform {
class Bundle;
}

namespace ondral {

// Where the backend is and the anonymous key its requests present, read from
// the bundle's information ("SUPABASE_URL", "SUPABASE_ANON_KEY") on every
// call. A missing, non-text, empty or never-filled-in entry gives the
// placeholder; so does a URL that is not an http(s) URL with a host, so every
// caller can form its endpoints from the result, and a key that holds a line
// break or another control character, which no request header may carry.
class ServiceConfig {
public:
    // The placeholder URL's host is under the reserved ".invalid" domain: an
    // unconfigured build can never send a recording anywhere.
    static inline const QString kPlaceholderURL = QStringLiteral("https://unconfigured-backend.invalid");
    static inline const QString kPlaceholderAnonKey = QStringLiteral("demo-placeholder-apicode");

    // `bundle` null: a bundle without information.
    explicit ServiceConfig(const platform::Bundle* bundle);

    // The running application's configuration, from the main bundle.
    static const ServiceConfig& standard();

    QString supabaseURL() const;
    QString supabaseAnonKey() const;

    // Why the "SUPABASE_URL" entry, filled in, is not an http(s) URL with a
    // host: a misconfigured build, for which supabaseURL() gives the
    // placeholder. Names the entry and the file and shows the value with its
    // invisible characters written out.
    std::optional<QString> malformedSupabaseURL() const;

    // Why the "SUPABASE_ANON_KEY" entry, filled in, cannot be sent: it holds
    // a line break or another control character. supabaseAnonKey() then gives
    // the placeholder, which must not go out in its place.
    std::optional<QString> unsendableAnonKey() const;

    // Why the backend is not configured, when either entry gives its
    // placeholder: the information file's problem, else the first entry's
    // ("\"SUPABASE_URL\" in <file> is missing"). Nothing when both are filled in
    // and usable.
    std::optional<QString> unconfiguredReason() const;

private:
    const platform::Bundle* bundle_;
};

}  // namespace ondral
