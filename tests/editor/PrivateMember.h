// PrivateMember: how the editor's and the meter's test access reach a private member without the production headers naming their tests.
#pragma once

/**
    C++ checks no access in the arguments of an explicit instantiation, so instantiating

        template struct PrivateMember<Tag, &Class::privateMember>;

    hands the pointer to the tag's friend function, pointerTo (Tag {}). The tag declares it:

        struct Tag { friend auto pointerTo (Tag); };

    The return type is deduced, so the member's type need not be named (it may be a private
    type too); for the same reason a call must follow the instantiation in the same file.
    Each instantiation stands once in the program, as the language asks: in the .cpp file of
    the access it serves. The template, its tags and its instantiations share that file's
    unnamed namespace, where the friend function then belongs to the tag's declaration.
*/
namespace
{
template <typename Tag, auto member>
struct PrivateMember
{
    friend auto pointerTo (Tag) { return member; }
};
} // namespace
