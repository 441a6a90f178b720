/* Filled in by the matrix module. */
#pragma once
