#include "image/svg/xml_library.hpp"

#include "core/library_table.hpp"
#include "platform/dynamic_library.hpp"

namespace brivanta::image {

namespace {

// The soname of the interface the build was compiled against.
constexpr const char* kXmlSoname = "libxml2.so.2";

core::Result<XmlLibrary> bind_table() {
    BRIVANTA_TRY(auto library, platform::DynamicLibrary::open(kXmlSoname));
    XmlLibrary table;
#define BRIVANTA_XML_BIND(name) BRIVANTA_TRY_VOID(library.bind(#name, table.name));
    BRIVANTA_XML_FUNCTIONS(BRIVANTA_XML_BIND)
#undef BRIVANTA_XML_BIND
    // The table outlives every document.
    library.release_forever();
    return table;
}

const core::LoadedTable<XmlLibrary>& loaded() { return core::load_once<XmlLibrary, bind_table>(); }

} // namespace

core::Result<void> load_xml() { return loaded().outcome; }

const XmlLibrary& xml_api() { return loaded().table; }

} // namespace brivanta::image
