#!/usr/bin/perl
# Writes formulas-writeexcel.xls beside this script: row 1 =1+1, ="a"&"b", ="" as Spreadsheet::WriteExcel
# (Debian's libspreadsheet-writeexcel-perl) saves them, each with a stand-in result of 0 and the flag that asks for
# it to be worked out on opening. Run once where the module is installed; the .xls is kept in the repository.
use strict;
use warnings;
use File::Basename qw(dirname);
use Spreadsheet::WriteExcel;

my $book = Spreadsheet::WriteExcel->new(dirname(__FILE__) . '/formulas-writeexcel.xls');
my $sheet = $book->add_worksheet('Formulas');
$sheet->write_formula(0, 0, '=1+1');
$sheet->write_formula(0, 1, '="a"&"b"');
$sheet->write_formula(0, 2, '=""');
$book->close();
