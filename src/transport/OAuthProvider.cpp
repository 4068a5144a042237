/*
 * Gives each provider its display name; every value except microsoft gets the second name.
 */
#include "OAuthProvider.h"

QString title(OAuthProvider provider)
{
    return provider == OAuthProvider::microsoft ? u"Microsoft"_qs : u"Google"_qs;
}
