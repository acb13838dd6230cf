#!/usr/bin/perl
# Checks a package's copyright file as Debian's machine-readable format (DEP-5, copyright-format 1.0) has it, read
# by dpkg's own deb822 parser: a header paragraph with Format, then Files paragraphs, one of them "*", each with
# Copyright and a License whose text is given there or in a License paragraph of its own; and the text of the
# licence named for "*" is LICENSE's, word for word, with LICENSE's copyright line.
# Usage: check-copyright.pl COPYRIGHT LICENSE   (prints FAIL lines and exits 1 on a fault)
use strict;
use warnings;
use Dpkg::Control::HashCore;

my ($copyright, $licence) = @ARGV;
die "usage: check-copyright.pl COPYRIGHT LICENSE\n" unless defined $licence;
my $failures = 0;
sub fail { print "FAIL: copyright: @_\n"; $failures++; }

my @paragraphs;
open(my $in, '<:encoding(UTF-8)', $copyright) or die "$copyright: $!\n";
while (1) {
    my $paragraph = Dpkg::Control::HashCore->new(allow_duplicate => 0);
    last unless eval { $paragraph->parse($in, $copyright) };
    push @paragraphs, $paragraph;
}
fail "dpkg cannot read it: $@" if $@;
close $in;

my $header = shift @paragraphs;
if (!$header || ($header->{Format} // '') !~ m{^https?://www\.debian\.org/doc/packaging-manuals/copyright-format/1\.0/?$}) {
    fail "the first paragraph has no Format: .../copyright-format/1.0/";
}

# A field's text after its first line: DEP-5 writes a blank line as " .", which dpkg keeps as ".".
sub text_after_first_line {
    my ($value) = @_;
    my (undef, @lines) = split /\n/, $value, -1;
    return join "\n", map { $_ eq '.' ? '' : $_ } @lines;
}

my (%texts, @files);
for my $paragraph (@paragraphs) {
    if (exists $paragraph->{Files}) {
        push @files, $paragraph;
    } elsif (exists $paragraph->{License}) {
        my ($name) = split /\n/, $paragraph->{License};
        $texts{$name} = text_after_first_line($paragraph->{License});
    } else {
        fail "a paragraph with neither Files nor License: " . join(', ', keys %$paragraph);
    }
}
fail "no Files paragraph" unless @files;

my ($everything, $everything_licence);
for my $paragraph (@files) {
    my $files = $paragraph->{Files};
    fail "Files: $files has no Copyright" unless ($paragraph->{Copyright} // '') =~ /\S/;
    my $field = $paragraph->{License} // '';
    my ($name) = split /\n/, $field;
    $name //= '';
    if ($name !~ /^\S+( (or|and) \S+)*$/) {
        fail "Files: $files has no License short name ('$name')";
        next;
    }
    my $text = text_after_first_line($field);
    $texts{$name} //= $text if $text =~ /\S/;
    if ($files =~ /^\*$/) {
        $everything = $paragraph;
        $everything_licence = $name;
    }
}
for my $paragraph (@files) {
    my ($name) = split /\n/, $paragraph->{License} // '';
    next unless defined $name;
    fail "licence $name has no text, neither with its files nor in a License paragraph" unless exists $texts{$name};
}

open(my $source, '<:encoding(UTF-8)', $licence) or die "$licence: $!\n";
my $want = do { local $/; <$source> };
close $source;
my ($holder) = $want =~ /^Copyright \(c\) (.+)$/m;
# The licence's text is what follows its copyright line.
$want =~ s/\A.*?^Copyright .*?\n\n//ms;
$want =~ s/\s+\z//;
if (!$everything) {
    fail "no paragraph for Files: *";
} else {
    (my $said = $everything->{Copyright}) =~ s/^\s+|\s+$//g;
    fail "Files: * says Copyright: $said, LICENSE says $holder" unless defined $holder && $said eq $holder;
    my $got = $texts{$everything_licence} // '';
    $got =~ s/\s+\z//;
    fail "the text of $everything_licence is not LICENSE's" unless $got eq $want;
}

if ($failures) {
    exit 1;
}
print "copyright: DEP-5, Files: * under $everything_licence, LICENSE's text and holder\n";
