#pragma once
// libxml2 opened at the first SVG parse, not at every program start: few pictures are SVG, and
// loading the parser costs a GUI start its relocations.

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlmemory.h>

#include "core/error.hpp"

namespace brivanta::image {

// Every libxml2 symbol the SVG reader uses. `xmlFree` is the library's own variable holding its
// free function, so its slot is the variable's address and a call reads it first.
#define BRIVANTA_XML_FUNCTIONS(X)                                                                  \
    X(xmlCtxtGetLastError)                                                                         \
    X(xmlCtxtReadMemory)                                                                           \
    X(xmlDocGetRootElement)                                                                        \
    X(xmlFree)                                                                                     \
    X(xmlFreeDoc)                                                                                  \
    X(xmlFreeParserCtxt)                                                                           \
    X(xmlGetProp)                                                                                  \
    X(xmlNewParserCtxt)                                                                            \
    X(xmlNodeListGetString)

// The symbols, each of its own declared type.
struct XmlLibrary {
#define BRIVANTA_XML_SLOT(name) decltype(&::name) name = nullptr;
    BRIVANTA_XML_FUNCTIONS(BRIVANTA_XML_SLOT)
#undef BRIVANTA_XML_SLOT
};

// Loads libxml2 once per process (later calls give the first call's answer); the error says which
// library or symbol is missing.
core::Result<void> load_xml();

// The symbols once load_xml() has succeeded. A parsed document only exists after that, so code
// holding one or its nodes may call them.
const XmlLibrary& xml_api();

} // namespace brivanta::image
