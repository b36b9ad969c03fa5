// Boost.URL's own sources, compiled in where its library is not available
// (the cross build); the Linux build links Debian's libboost_url instead.
#if ZANDEL_URL_HEADER_ONLY
#include <boost/url/src.hpp>
#endif
