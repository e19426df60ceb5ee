/*
 * Loads, stores and announces the application's settings, backed by a UserDefaults store and a
 * login-items service. The ONDRAL_APP_SETTINGS table expands through X-macros into each setting's
 * load, its registered default and, when generated, its setter, and overloaded load and storedForm
 * functions choose the conversion by type. loadAll() reads every field and reports which ones
 * changed, and reload() emits settingChanged for them. Setters go through write(), which stores
 * the value every time but signals only on a change. The two vocabulary rule lists are read and
 * overwritten through unread_, which records what could not be decoded.
 */
#include "core/AppSettings.h"

#include "core/LaunchAtLogin.h"
#include "platform/Bundle.h"
#include "platform/UserDefaults.h"
#include "platform/linux/JsonFileUserDefaults.h"
#include "platform/linux/XdgAutostartLoginItems.h"

namespace ondral {

namespace {

// Keys used by the hand-written setters and by the loading of the rule lists.
const QString kVocabularyGlobal = QStringLiteral("vocabularyGlobal");
const QString kVocabularyByBundleId = QStringLiteral("vocabularyByBundleId");
const QString kLaunchAtLogin = QStringLiteral("launchAtLogin");

// Loading by type: what the store holds under the key, or the type's fallback.
bool load(const platform::UserDefaults& d, const QString& key, bool) { return d.boolValue(key); }
// For these types the third argument only selects the overload and is ignored, so a missing key
// gives whatever the store returns for it.
qint64 load(const platform::UserDefaults& d, const QString& key, qint64) { return d.integerValue(key); }
double load(const platform::UserDefaults& d, const QString& key, double) { return d.doubleValue(key); }
float load(const platform::UserDefaults& d, const QString& key, float) { return d.floatValue(key); }
QString load(const platform::UserDefaults& d, const QString& key, const QString& fallback)
{
    // Among the plain types, only a string falls back to the table's default when the key holds
    // none; a string list falls back to an empty list.
    return d.stringValue(key).value_or(fallback);
}
OptionalString load(const platform::UserDefaults& d, const QString& key, const OptionalString&) { return d.stringValue(key); }
OptionalDate load(const platform::UserDefaults& d, const QString& key, const OptionalDate&) { return d.dateValue(key); }
QStringList load(const platform::UserDefaults& d, const QString& key, const QStringList&)
{
    return d.stringListValue(key).value_or(QStringList{});
}
// The rule lists are loaded by the constructor, which also notes what it could not read.
VocabularyRules load(const platform::UserDefaults&, const QString&, const VocabularyRules&) { return {}; }
VocabularyRulesByApp load(const platform::UserDefaults&, const QString&, const VocabularyRulesByApp&) { return {}; }

// The stored form of each type; an invalid variant removes the key.
QVariant storedForm(bool v) { return v; }
QVariant storedForm(qint64 v) { return QVariant::fromValue(v); }
QVariant storedForm(double v) { return v; }
// Floats are stored as doubles, so 0.1f is written as 0.100000001490116...
QVariant storedForm(float v) { return static_cast<double>(v); }
QVariant storedForm(const QString& v) { return v; }
// Storing an empty optional string or date removes the key, so the next load reads it back as
// nullopt.
QVariant storedForm(const OptionalString& v) { return v ? QVariant(*v) : QVariant(); }
QVariant storedForm(const OptionalDate& v) { return v ? QVariant(*v) : QVariant(); }
QVariant storedForm(const QStringList& v) { return v; }
QVariant storedForm(const VocabularyRules& v) { return encodeVocabularyRules(v); }
QVariant storedForm(const VocabularyRulesByApp& v) { return encodeVocabularyRulesByApp(v); }

// Registered defaults: the rule lists register as empty data.
template <typename T>
QVariant registeredForm(const T& v)
{
    return storedForm(v);
}
template <>
QVariant registeredForm(const VocabularyRules&)
{
    // The rule lists register empty byte arrays, not encodings of empty lists.
    return QByteArray();
}
template <>
QVariant registeredForm(const VocabularyRulesByApp&)
{
    return QByteArray();
}

// Reads one stored rule list; what cannot be read is remembered in `unread`.
template <typename Rules>
Rules loadRules(UnreadStoredValues& unread, const QString& key, PartialDecode<Rules> (*decode)(const QByteArray&))
{
    // When the read yields nothing, the list is empty; otherwise only the decoded part is kept.
    const auto decoded =
        unread.read(key, decode, QStringLiteral("Some vocabulary rules under \"%1\" could not be read").arg(key));
    return decoded ? decoded->value : Rules{};
}

}  // namespace

AppSettings& AppSettings::shared()
{
    // Allocated once and never deleted, so it stays reachable for the rest of the run. The domain
    // name falls back to a fixed identifier when the bundle has none.
    static AppSettings* settings = new AppSettings(platform::JsonFileUserDefaults::standard(),
                                                   platform::XdgAutostartLoginItems::standard(),
                                                   platform::Bundle::main().identifier().value_or(QStringLiteral("com.tessaro.Ondral")));
    return *settings;
}

AppSettings::AppSettings(platform::UserDefaults& defaults, platform::LoginItems& loginItems, QString domainName, QObject* parent)
    : QObject(parent), defaults_(defaults), launchAtLoginService_(std::make_unique<LaunchAtLogin>(loginItems)),
      domainName_(std::move(domainName)), unread_(defaults)
{
    // Defaults are registered before the first load so that unset keys read as the registered
    // values.
    registerDefaults();
    loadAll();
}

QStringList AppSettings::loadAll()
{
    QStringList changed;
    // The key is removed before it is compared, so a key compared twice, as the timeout and the
    // rule lists are, appears once and only if its last comparison finds a change.
    const auto compare = [&changed](const auto& before, const auto& after, const QString& key) {
        changed.removeAll(key);
        if (!(before == after))
            changed << key;
    };
    // The values loading adjusts after the plain read.
    const double timeoutBefore = remoteTimeoutSeconds_;
    const VocabularyRules globalBefore = vocabularyGlobal_;
    const VocabularyRulesByApp byAppBefore = vocabularyByBundleId_;
#define ONDRAL_LOAD_SETTING(Type, name, setter, defaultValue, registered, kind)          \
    {                                                                                 \
        Type loaded = load(defaults_, QStringLiteral(#name), Type(defaultValue));     \
        compare(name##_, loaded, QStringLiteral(#name));                              \
        name##_ = std::move(loaded);                                                  \
    }
    // Loads every table entry; the rule lists come back empty here until loadRules runs below.
    ONDRAL_APP_SETTINGS(ONDRAL_LOAD_SETTING)
#undef ONDRAL_LOAD_SETTING
    if (remoteTimeoutSeconds_ == 0.0)
        remoteTimeoutSeconds_ = 60.0;
    // A stored 0 with a previous 60 becomes 60 again: the macro listed the key, and this
    // comparison finds no change and removes it.
    compare(timeoutBefore, remoteTimeoutSeconds_, QStringLiteral("remoteTimeoutSeconds"));
    // Earlier unread entries are dropped before the rule lists are read again.
    unread_.clear();
    vocabularyGlobal_ = loadRules(unread_, kVocabularyGlobal, decodeVocabularyRules);
    vocabularyByBundleId_ = loadRules(unread_, kVocabularyByBundleId, decodeVocabularyRulesByApp);
    compare(globalBefore, vocabularyGlobal_, kVocabularyGlobal);
    compare(byAppBefore, vocabularyByBundleId_, kVocabularyByBundleId);
    return changed;
}

void AppSettings::reload()
{
    // Signals go out only after every field has loaded, so handlers see the whole new state.
    for (const QString& key : loadAll())
        emit settingChanged(key);
}

AppSettings::~AppSettings() = default;

template <typename T>
void AppSettings::write(T& field, const T& value, const QString& key)
{
    // The value is stored even when it has not changed; only the signal depends on a change.
    const bool changed = !(field == value);
    field = value;
    defaults_.setObject(key, storedForm(value));
    if (changed)
        emit settingChanged(key);
}

#define ONDRAL_SETTER_Generated(Type, name, setter) \
    void AppSettings::setter(const Type& value) { write(name##_, value, QStringLiteral(#name)); }
// Custom setters are written by hand below, so the table expands to nothing for them.
#define ONDRAL_SETTER_Custom(Type, name, setter)
#define ONDRAL_DEFINE_SETTER(Type, name, setter, defaultValue, registered, kind) ONDRAL_SETTER_##kind(Type, name, setter)
ONDRAL_APP_SETTINGS(ONDRAL_DEFINE_SETTER)
#undef ONDRAL_DEFINE_SETTER
#undef ONDRAL_SETTER_Custom
#undef ONDRAL_SETTER_Generated

void AppSettings::setLaunchAtLogin(const bool& value)
{
    // Asking for true when the service reports false stores true, then false again, and emits
    // settingChanged twice.
    write(launchAtLogin_, value, kLaunchAtLogin);
    // Keep the setting true to the login items: a failed change must not show as done.
    const bool actual = launchAtLoginService_->setEnabled(value);
    if (actual != value)
        write(launchAtLogin_, actual, kLaunchAtLogin);
}

void AppSettings::reconcileLaunchAtLogin()
{
    // The login items' state wins over the stored value, and a signal fires only when they differ.
    const bool actual = launchAtLoginService_->isEnabled();
    if (actual != launchAtLogin_)
        write(launchAtLogin_, actual, kLaunchAtLogin);
}

void AppSettings::setVocabularyGlobal(const VocabularyRules& value)
{
    // Unlike write(), this stores through unread_.overwrite instead of straight to the store.
    const bool changed = !(vocabularyGlobal_ == value);
    vocabularyGlobal_ = value;
    saveVocabularyRules(value, kVocabularyGlobal);
    if (changed)
        emit settingChanged(kVocabularyGlobal);
}

void AppSettings::setVocabularyByBundleId(const VocabularyRulesByApp& value)
{
    // Runs before write() stores the new map under that key.
    unread_.keepBeforeOverwrite(kVocabularyByBundleId);
    write(vocabularyByBundleId_, value, kVocabularyByBundleId);
}

void AppSettings::saveVocabularyRules(const VocabularyRules& rules, const QString& key)
{
    unread_.overwrite(key, storedForm(rules));
}

TranscriptionLanguage AppSettings::selectedLanguage() const
{
    // A stored code that maps to no language reads as Auto.
    return transcriptionLanguageFromCode(transcriptionLanguage_).value_or(TranscriptionLanguage::Auto);
}

void AppSettings::setSelectedLanguage(TranscriptionLanguage language)
{
    setTranscriptionLanguage(code(language));
}

std::optional<QString> AppSettings::languageHint() const
{
    const TranscriptionLanguage language = selectedLanguage();
    // Auto gives no hint, and any other language gives its code.
    return language == TranscriptionLanguage::Auto ? std::nullopt : std::optional(code(language));
}

bool AppSettings::compactWindowAlwaysVisible() const
{
    // False outside the compact style, whatever alwaysVisibleInCompact_ holds.
    return interfaceStyleFromStored(interfaceStyle_) == InterfaceStyle::Compact && alwaysVisibleInCompact_;
}

QVariantMap AppSettings::registeredDefaultValues()
{
    QVariantMap values;
// Only entries whose registered flag is true get a default.
#define ONDRAL_REGISTER_SETTING(Type, name, setter, defaultValue, registered, kind) \
    if (registered)                                                               \
        values.insert(QStringLiteral(#name), registeredForm(Type(defaultValue)));
    ONDRAL_APP_SETTINGS(ONDRAL_REGISTER_SETTING)
#undef ONDRAL_REGISTER_SETTING
    return values;
}

void AppSettings::registerDefaults()
{
    defaults_.registerDefaults(registeredDefaultValues());
}

void AppSettings::resetToDefaults()
{
    // Removes every stored setting of this domain, then registers the defaults again; the fields
    // themselves are not reloaded here.
    defaults_.removePersistentDomain(domainName_);
    defaults_.synchronize();
    registerDefaults();
    // Nothing stored is left to be overwritten.
    unread_.clear();
}

}  // namespace ondral
