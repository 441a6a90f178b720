/* Filled in by the model module. */
#pragma once
